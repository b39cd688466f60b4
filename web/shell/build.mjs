// The shell pages are plain files: copy them into the output folder given as the argument.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const out = process.argv[2];
fs.mkdirSync(out, { recursive: true });
for (const name of fs.readdirSync(path.join(here, 'pages'))) {
  fs.copyFileSync(path.join(here, 'pages', name), path.join(out, name));
}
