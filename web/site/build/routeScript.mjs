// The inline script that moves a shell-given route (`__tessarka_route`) into the page's address
// before the site's own scripts start: the workspace's normalizeInitialRouteFromQuery, bundled
// from its source when the site is built.
import path from 'node:path';

import { buildSync } from 'esbuild';

import { WORKSPACE_SRC } from './settings.mjs';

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
