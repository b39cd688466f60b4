#!/usr/bin/env node
// Builds the page folder that the desktop journey program embeds: web/dist as it is, with the
// workspace page and the site pages built once more so that their service and sign-in provider
// are the loopback stand-in on a fixed port. (The site's export lands in web/site/out, as in the
// ordinary build; web/dist is assembled from its own staged copy, so it stays as it was.)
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
const env = {
  ...process.env,
  VITE_API_BASE_URL: service,
  VITE_LOGTO_ENDPOINT: service,
  VITE_LOGTO_CLIENT_ID: 'tessarka-e2e',
  // Next.js would otherwise try to rewrite the lock file and send telemetry over the network.
  NEXT_TELEMETRY_DISABLED: '1',
  NEXT_IGNORE_INCORRECT_LOCKFILE: '1',
  // The same sources as web/dist's build, which has type-checked them (web/site/next.config.mjs).
  TSR_SKIP_TYPE_CHECK: '1',
};
execFileSync('npm', ['run', '--silent', 'build', '--', '--outDir', staged, '--emptyOutDir'], {
  cwd: path.join(repo, 'web', 'workspace'),
  stdio: 'inherit',
  env,
});
// The site reads the same settings under their "NEXT_PUBLIC_" names (web/site/build/settings.mjs).
const site = path.join(repo, 'web', 'site');
execFileSync('npm', ['run', '--silent', 'build'], { cwd: site, stdio: 'inherit', env });
const exported = path.join(site, 'out');
fs.rmSync(out, { recursive: true, force: true });
fs.cpSync(dist, out, { recursive: true });
fs.rmSync(path.join(out, 'assets'), { recursive: true, force: true });
fs.rmSync(path.join(out, '_next'), { recursive: true, force: true });
fs.cpSync(staged, out, { recursive: true });
// The workspace owns "/index.html": of the site's root page only its data twin is kept.
fs.cpSync(exported, out, { recursive: true, filter: (p) => p !== path.join(exported, 'index.html') });
fs.rmSync(staged, { recursive: true, force: true });
console.log(`build-e2e-web: ${out} (service ${service})`);
