// Builds every web package into web/dist in the layout the embedded file table expects:
//   /index.html + /assets/   the workspace page
//   /base/                   the account pages
//   /_next/, /en/, /zh/, root site pages (but not the site's own index.html)
//   /shell/                  the desktop shell's plain pages
// A package is rebuilt only when one of its source files changed since its last build.
import { createHash } from 'node:crypto';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const web = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const dist = path.join(web, 'dist');
const stage = path.join(web, '.build');
// Build outputs and files the builds write themselves stay out of the digest: Next.js writes
// site/next-env.d.ts on its first build, which made the next `make web` build the site once more.
const skip = new Set(['node_modules', 'dist', '.next', 'out', '.build', 'next-env.d.ts']);

function sourceDigest(dir) {
  const hash = createHash('sha256');
  const walk = (d) => {
    for (const entry of fs.readdirSync(d, { withFileTypes: true }).sort((a, b) => (a.name < b.name ? -1 : 1))) {
      if (skip.has(entry.name)) continue;
      const p = path.join(d, entry.name);
      if (entry.isDirectory()) walk(p);
      else if (!/\.test\.[jt]sx?$/.test(entry.name)) hash.update(path.relative(dir, p)).update(fs.readFileSync(p));
    }
  };
  walk(dir);
  hash.update(fs.readFileSync(path.join(web, 'package-lock.json')));
  return hash.digest('hex');
}

function copyTree(from, to, filter = () => true) {
  for (const entry of fs.readdirSync(from, { withFileTypes: true })) {
    const src = path.join(from, entry.name);
    const dst = path.join(to, entry.name);
    if (!filter(src)) continue;
    if (entry.isDirectory()) {
      fs.mkdirSync(dst, { recursive: true });
      copyTree(src, dst, filter);
    } else {
      fs.copyFileSync(src, dst);
    }
  }
}

// Next.js would otherwise try to rewrite the lock file and send telemetry over the network.
const buildEnv = { ...process.env, NEXT_TELEMETRY_DISABLED: '1', NEXT_IGNORE_INCORRECT_LOCKFILE: '1' };
const run = (cwd, args) => execFileSync('npm', ['run', '--silent', ...args], { cwd, stdio: 'inherit', env: buildEnv });

// Each package builds into its own staging folder; dist is assembled from them.
const packages = [
  {
    name: 'site',
    // The site compiles the workspace's and the shared package's modules too, so their changes
    // rebuild it.
    sources: ['site', 'workspace', 'common'],
    build: (out) => {
      run(path.join(web, "site"), ["build"]);
      const exported = path.join(web, 'site', 'out');
      // The workspace owns "/index.html": of the site's root page only its data twin is kept.
      copyTree(exported, out, (p) => p !== path.join(exported, 'index.html'));
    },
  },
  { name: 'workspace', sources: ['workspace', 'common'], build: (out) => run(path.join(web, 'workspace'), ['build', '--', '--outDir', out, '--emptyOutDir']) },
  { name: 'account', sources: ['account', 'workspace', 'common'], build: (out) => run(path.join(web, 'account'), ['build', '--', '--outDir', path.join(out, 'base'), '--emptyOutDir']) },
  { name: 'shell', build: (out) => run(path.join(web, 'shell'), ['build', '--', path.join(out, 'shell')]) },
];

fs.mkdirSync(stage, { recursive: true });
let changed = !fs.existsSync(dist);
for (const pkg of packages) {
  const out = path.join(stage, pkg.name);
  const stampFile = path.join(stage, `${pkg.name}.stamp`);
  const digest = (pkg.sources ?? [pkg.name]).map((dir) => sourceDigest(path.join(web, dir))).join('+');
  if (fs.existsSync(stampFile) && fs.readFileSync(stampFile, 'utf8') === digest && fs.existsSync(out)) continue;
  console.log(`web: building ${pkg.name}`);
  fs.rmSync(out, { recursive: true, force: true });
  fs.mkdirSync(out, { recursive: true });
  pkg.build(out);
  fs.writeFileSync(stampFile, digest);
  changed = true;
}

if (changed) {
  // Assemble into a fresh folder, then swap it in, so dist is never seen half-written.
  const next = path.join(web, 'dist.new');
  fs.rmSync(next, { recursive: true, force: true });
  fs.mkdirSync(next, { recursive: true });
  // A package's build records (Vite's ".vite" folder: the module graph) stay in its staging folder.
  for (const pkg of packages) copyTree(path.join(stage, pkg.name), next, (p) => path.basename(p) !== '.vite');
  fs.rmSync(dist, { recursive: true, force: true });
  fs.renameSync(next, dist);
  console.log('web: dist assembled');
}
