// Inline scripts of the exported pages, bundled from their sources when the site is built.
//
// The route script moves a shell-given route (`__tessarka_route`) into the page's address
// before the site's own scripts start: the shared package's normalizeInitialRouteFromQuery, bundled
// from its source when the site is built.
import path from 'node:path';

import { buildSync } from 'esbuild';

const SITE_DIR = path.resolve(path.dirname(new URL(import.meta.url).pathname), '..');
const SITE_SRC = path.join(SITE_DIR, 'src');

export function buildRouteScript() {
  const result = buildSync({
    stdin: {
      contents: "import { normalizeInitialRouteFromQuery } from '@tessarka/common/desktop';\nnormalizeInitialRouteFromQuery();\n",
      resolveDir: SITE_DIR,
      loader: 'ts',
    },
    bundle: true,
    format: 'iife',
    minify: true,
    target: 'es2019',
    write: false,
    logLevel: 'silent',
  });
  return result.outputFiles[0].text.trim();
}

/** The redirect pages' hand-over, as an inline script defining the global `tsrLeave`. */
export function buildLeaveScript() {
  const result = buildSync({
    entryPoints: [path.join(SITE_SRC, 'lang', 'leaveForSearch.ts')],
    bundle: true,
    format: 'iife',
    globalName: 'tsrLeave',
    minify: true,
    target: 'es2019',
    write: false,
    logLevel: 'silent',
  });
  return result.outputFiles[0].text.trim().replace(/;$/, '');
}
