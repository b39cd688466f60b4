#!/usr/bin/env node
// Builds the page folder that the desktop journey program embeds: web/dist as it is, with the
// workspace page built once more so that its service and sign-in provider are the loopback
// stand-in on a fixed port.
//
//   node build-e2e-web.mjs <out-dir> [port]      (port 18080 unless given)
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
const [outArg, portArg = '18080'] = process.argv.slice(2);
if (!outArg) {
  console.error('usage: build-e2e-web.mjs <out-dir> [port]');
  process.exit(2);
}
const out = path.resolve(outArg);
const dist = path.join(repo, 'web', 'dist');
if (!fs.existsSync(path.join(dist, 'index.html'))) {
  console.error('build-e2e-web: web/dist is missing (run npm run build in web/)');
  process.exit(1);
}
const service = `http://127.0.0.1:${portArg}`;
const staged = `${out}.workspace`;
fs.rmSync(staged, { recursive: true, force: true });
execFileSync('npm', ['run', '--silent', 'build', '--', '--outDir', staged, '--emptyOutDir'], {
  cwd: path.join(repo, 'web', 'workspace'),
  stdio: 'inherit',
  env: {
    ...process.env,
    VITE_API_BASE_URL: service,
    VITE_LOGTO_ENDPOINT: service,
    VITE_LOGTO_CLIENT_ID: 'tessarka-e2e',
  },
});
fs.rmSync(out, { recursive: true, force: true });
fs.cpSync(dist, out, { recursive: true });
fs.rmSync(path.join(out, 'assets'), { recursive: true, force: true });
fs.cpSync(staged, out, { recursive: true });
fs.rmSync(staged, { recursive: true, force: true });
console.log(`build-e2e-web: ${out} (service ${service})`);
