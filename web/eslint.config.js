// ESLint over the page packages: the layers of the workspace's source and their fences, no
// import cycles, and the rules of React hooks. `make lint` runs it (scripts/lint-web); a finding fails.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { createTypeScriptImportResolver } from 'eslint-import-resolver-typescript';
import importX from 'eslint-plugin-import-x';
import reactHooks from 'eslint-plugin-react-hooks';
import tseslint from 'typescript-eslint';

const here = path.dirname(fileURLToPath(import.meta.url));
const SRC = 'workspace/src';
const folders = (dir) =>
  fs
    .readdirSync(path.join(here, dir), { withFileTypes: true })
    .filter((e) => e.isDirectory())
    .map((e) => e.name);

// The workspace's layers, from the top: app (routes, layouts and, in app/store, the store's
// composition root: the reducers' map, the store's creation, persistence) and the shell (the page
// chrome) over features (screens) over entities (shared models) over the ground (components, lib,
// utils, api, i18n and store/, the typed hooks and stored keys, which know no slice). A feature or
// an entity is reached from outside only through its index.ts.
const FEATURES = folders(`${SRC}/features`);
const ENTITIES = folders(`${SRC}/entities`);
const GROUND = ['components', 'lib', 'utils', 'api', 'i18n', 'store'].map((d) => `./${SRC}/${d}`);
const at = (...parts) => `./${path.posix.join(SRC, ...parts)}`;

const zones = [
  // Each feature and each entity keeps its inside to itself.
  ...FEATURES.flatMap((f) =>
    FEATURES.filter((g) => g !== f).map((g) => ({
      target: at('features', f),
      from: at('features', g),
      except: ['./index.ts'],
      message: `a feature imports another feature only through its index.ts`,
    })),
  ),
  ...ENTITIES.map((e) => ({
    target: [at('app'), at('shell'), at('features'), ...GROUND, ...ENTITIES.filter((x) => x !== e).map((x) => at('entities', x))],
    from: at('entities', e),
    except: ['./index.ts'],
    message: `code outside entities/${e} imports it only through its index.ts`,
  })),
  // Nothing below the features imports one; the features and below never import the app or the shell.
  {
    target: [at('entities'), ...GROUND],
    from: at('features'),
    message: 'entities and the ground never import a feature',
  },
  {
    target: [at('features'), at('entities'), ...GROUND],
    from: [at('app'), at('shell')],
    message: 'the app and the shell sit above the features, the entities and the ground',
  },
  {
    target: GROUND.filter((d) => !d.endsWith('/components')),
    from: at('entities'),
    message: 'the ground never imports an entity (components may)',
  },
  // The store's root (app/store) imports every slice; the layers below type their state on the
  // slices they read and reach the store only through the ground's store/ (hooks, stored keys).
  {
    target: [at('features'), at('entities'), at('shell'), ...GROUND],
    from: at('app', 'store'),
    message: 'below the app, code reaches the store through store/ (the typed hooks), never its root in app/store',
  },
  // The ground's store/ knows no slice: nothing there imports an entity or a feature.
  {
    target: at('store'),
    from: [at('entities'), at('features'), at('app'), at('shell')],
    message: 'store/ holds only what imports no slice',
  },
  // The shell reaches screens only through the app.
  { target: at('shell'), from: at('features'), message: 'the shell reaches a feature only through app/' },
  // The site and the account pages use workspace code only through the shared package, whose own
  // modules import none of the workspace: only its entry files under src/workspace hand named
  // workspace pieces on.
  {
    target: ['./site', './account'],
    from: './workspace',
    message: 'the site and the account pages import only the shared package web/common',
  },
  {
    target: './common/src/!(workspace)/**',
    from: './workspace/**',
    message: 'the shared package imports the workspace only in its entry files under src/workspace',
  },
];

export default tseslint.config(
  {
    ignores: ['**/node_modules/**', '**/dist/**', '**/.next/**', 'site/out/**', '**/.build/**', 'site/next-env.d.ts'],
  },
  {
    files: ['**/*.{ts,tsx,js,mjs,jsx}'],
    languageOptions: {
      parser: tseslint.parser,
      ecmaVersion: 'latest',
      sourceType: 'module',
      parserOptions: { ecmaFeatures: { jsx: true } },
    },
    linterOptions: { reportUnusedDisableDirectives: 'error' },
    plugins: { '@typescript-eslint': tseslint.plugin, 'import-x': importX, 'react-hooks': reactHooks },
    settings: {
      'import-x/extensions': ['.ts', '.tsx', '.js', '.jsx', '.mjs'],
      'import-x/parsers': { '@typescript-eslint/parser': ['.ts', '.tsx', '.js', '.jsx', '.mjs'] },
      'import-x/resolver-next': [
        createTypeScriptImportResolver({
          noWarnOnMultipleProjects: true,
          project: ['common/tsconfig.json', 'workspace/tsconfig.json', 'site/tsconfig.json', 'account/tsconfig.json', 'shell/tsconfig.json'].map((p) =>
            path.join(here, p),
          ),
        }),
      ],
    },
    rules: {
      'react-hooks/rules-of-hooks': 'error',
      // useSessionLoad(load, deps) runs `load` when `deps` change: its callers' lists are checked too.
      'react-hooks/exhaustive-deps': ['error', { additionalHooks: '^useSessionLoad$' }],
      // Cycles through type-only imports count too: a layer that needs a type from above is misplaced.
      'import-x/no-cycle': ['error', { ignoreExternal: true, includeTypes: true }],
      'import-x/no-restricted-paths': ['error', { basePath: here, zones }],
    },
  },
  // Test files call the service stand-in's set-up helpers (named use…) at the top of a suite.
  {
    files: ['**/*.test.{ts,tsx,js}'],
    rules: { 'react-hooks/rules-of-hooks': 'off' },
  },
  // A test renders its screen as the user meets it, inside the real layouts, and spies on the modules
  // it stands in for; tests and their helpers are not fenced.
  {
    files: ['**/*.test.{ts,tsx,js}', '**/test/**', '**/testing/**', '**/test[A-Z]*.{ts,tsx}', '**/*Test.tsx'],
    rules: { 'import-x/no-restricted-paths': 'off' },
  },
);
