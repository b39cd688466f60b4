// Inline scripts of the exported pages, bundled from their sources when the site is built.
//
// The route script moves a shell-given route (`__tessarka_route`) into the page's address
// before the site's own scripts start: the workspace's normalizeInitialRouteFromQuery, bundled
// from its source when the site is built.
import path from 'node:path';

import { buildSync } from 'esbuild';

import { WORKSPACE_SRC } from './settings.mjs';

const SITE_SRC = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../src');

export function buildRouteScript() {
  const result = buildSync({
    stdin: {
      contents: "import { normalizeInitialRouteFromQuery } from './initialRoute';\nnormalizeInitialRouteFromQuery();\n",
      resolveDir: path.join(WORKSPACE_SRC, 'desktop'),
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
    alias: { '@workspace': WORKSPACE_SRC },
  });
  return result.outputFiles[0].text.trim().replace(/;$/, '');
}
