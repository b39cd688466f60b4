// The workspace's build settings, handed to the site build. The workspace reads its settings from
// `import.meta.env`, which Next's bundler does not provide: the site gets the same values under
// their "NEXT_PUBLIC_" names, from the workspace's .env files and any override in the environment.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
export const WORKSPACE_DIR = path.resolve(here, '../../workspace');
export const WORKSPACE_SRC = path.join(WORKSPACE_DIR, 'src');
// The shared package's modules read the same settings (the build settings module lives there).
export const COMMON_SRC = path.resolve(here, '../../common/src');

/** KEY=VALUE lines of a .env file (comments and blank lines skipped, one level of quotes removed). */
export function parseEnvText(text) {
  const values = {};
  for (const raw of text.split(/\r?\n/)) {
    const line = raw.trim();
    if (line === '' || line.startsWith('#')) continue;
    const match = /^(?:export\s+)?([A-Za-z_][A-Za-z0-9_]*)\s*=\s*(.*)$/.exec(line);
    if (!match) continue;
    let value = match[2].trim();
    const quoted = /^(['"])(.*)\1$/.exec(value);
    if (quoted) value = quoted[2];
    else value = value.replace(/\s+#.*$/, '');
    values[match[1]] = value;
  }
  return values;
}

// The same files, in the same order of precedence, as the workspace's own build reads.
function workspaceEnv(mode) {
  const merged = {};
  for (const name of ['.env', '.env.local', `.env.${mode}`, `.env.${mode}.local`]) {
    const file = path.join(WORKSPACE_DIR, name);
    if (fs.existsSync(file)) Object.assign(merged, parseEnvText(fs.readFileSync(file, 'utf8')));
  }
  return merged;
}

/** The settings block: every "VITE_" setting of the workspace under its "NEXT_PUBLIC_" name. */
export function siteSettingsBlock(mode = 'production', env = process.env) {
  const block = {};
  const fromWorkspace = { ...workspaceEnv(mode) };
  // The workspace's build lets the environment override its files, by the "VITE_" name.
  for (const [name, value] of Object.entries(env)) if (name.startsWith('VITE_') && value !== undefined) fromWorkspace[name] = value;
  for (const [name, value] of Object.entries(fromWorkspace)) {
    if (name.startsWith('VITE_')) block[`NEXT_PUBLIC_${name.slice('VITE_'.length)}`] = value;
  }
  for (const [name, value] of Object.entries(fromWorkspace)) if (name.startsWith('NEXT_PUBLIC_')) block[name] = value;
  // A setting given to this build by its "NEXT_PUBLIC_" name wins.
  for (const [name, value] of Object.entries(env)) {
    if (name.startsWith('NEXT_PUBLIC_') && value !== undefined) block[name] = value;
  }
  return block;
}
