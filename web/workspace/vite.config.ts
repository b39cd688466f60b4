import { loadEnv } from 'vite';
import { defineConfig } from 'vitest/config';

import { kitStyles } from './build/antdStyles';
import { moduleGraph } from './build/moduleGraph';
import { pdfjsAssets } from './build/pdfjsAssets';
import { workspaceDocument } from './build/workspaceDocument';

// Build settings come from the .env files of this folder (the desktop build's values) and may be
// overridden per build; both prefixes are exposed so a server-side build of the same code can
// supply its own "NEXT_PUBLIC_" names.
const ENV_PREFIXES = ['VITE_', 'NEXT_PUBLIC_'];

export default defineConfig(({ command, mode }) => {
  const env = loadEnv(mode, __dirname, ENV_PREFIXES);
  return {
    base: '/',
    envPrefix: ENV_PREFIXES,
    esbuild: { jsx: 'automatic' },
    // Both engines the page runs in have a native ResizeObserver, which the polyfill package hands
    // out whenever it is present: the build takes the native one directly (tests keep the package).
    resolve:
      command === 'build' ? { alias: { 'resize-observer-polyfill': `${__dirname}/src/lib/nativeResizeObserver.ts` } } : undefined,
    plugins: [workspaceDocument(env), kitStyles(), moduleGraph(), pdfjsAssets()],
    build: {
      assetsDir: 'assets',
      sourcemap: false,
      chunkSizeWarningLimit: 4096,
      rollupOptions: {
        // The form library's modules have no side effects; the kit's input context names its
        // provider, and without this its whole package (with the validator) would load at start-up
        // although no screen uses a form.
        treeshake: { moduleSideEffects: (id) => !id.includes('/node_modules/rc-field-form/') },
        output: {
          // The English texts form their own module, preloaded by the document; every other
          // language's texts form one more, loaded when that language is current.
          manualChunks: (id) => {
            const language = /\/src\/i18n\/locales\/([^/]+)\//.exec(id)?.[1];
            if (!language) return undefined;
            return language === 'en' ? 'i18n' : `i18n-${language}`;
          },
        },
      },
    },
    test: {
      name: 'workspace',
      environment: 'jsdom',
      globals: true,
      include: ['src/**/*.test.{ts,tsx}', 'build/**/*.test.ts'],
      setupFiles: ['../testing/selector-cache.js', '../common/src/test/setup.ts', 'src/test/setup.ts'],
      // Screens built on antd render slowly in jsdom on a busy machine: these are limits on a hung
      // test, never speed checks.
      testTimeout: 120_000,
      hookTimeout: 60_000,
      // Requests in page tests go to a loopback address that msw answers from the recorded fixtures.
      env: { VITE_API_BASE_URL: 'http://127.0.0.1:4010' },
    },
  };
});
