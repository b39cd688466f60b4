// Ships pdf.js's packed character maps and standard font data with the page files, under
// "assets/pdfjs/cmaps/" and "assets/pdfjs/standard_fonts/" of the output (the reader's
// `documentOptions` names the same folders). The development server answers the same addresses
// from the package.
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';

import type { Plugin } from 'vite';

const FOLDERS = ['cmaps', 'standard_fonts'] as const;
const OUTPUT = 'assets/pdfjs';

/** The package's folder of each kind of file. */
function packageFolder(kind: (typeof FOLDERS)[number]): string {
  const require = createRequire(import.meta.url);
  return path.join(path.dirname(require.resolve('pdfjs-dist/package.json')), kind);
}

/** Every file that ships: its output name and where it comes from (license texts included). */
export function pdfjsAssetFiles(): { fileName: string; source: string }[] {
  return FOLDERS.flatMap((kind) => {
    const folder = packageFolder(kind);
    return fs
      .readdirSync(folder, { withFileTypes: true })
      .filter((entry) => entry.isFile())
      .map((entry) => ({ fileName: `${OUTPUT}/${kind}/${entry.name}`, source: path.join(folder, entry.name) }));
  });
}

export function pdfjsAssets(): Plugin {
  return {
    name: 'tessarka-pdfjs-assets',
    generateBundle() {
      for (const file of pdfjsAssetFiles()) {
        this.emitFile({ type: 'asset', fileName: file.fileName, source: fs.readFileSync(file.source) });
      }
    },
    configureServer(server) {
      const files = new Map(pdfjsAssetFiles().map((file) => [`/${file.fileName}`, file.source]));
      server.middlewares.use((request, response, next) => {
        const source = files.get((request.url ?? '').split('?')[0]);
        if (!source) return next();
        response.setHeader('Content-Type', 'application/octet-stream');
        response.end(fs.readFileSync(source));
      });
    },
  };
}
