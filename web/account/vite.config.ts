import path from 'node:path';

import { loadEnv } from 'vite';
import { defineConfig } from 'vitest/config';

// The account pages take the workspace's pieces through the shared package (@tessarka/common), and
// the workspace's .env supplies the same build settings. Asset addresses are relative ("./assets/..."), so the
// document works when loaded as "/base/index.html" and after the boot has changed the address.
const workspaceDir = path.resolve(__dirname, '../workspace');
const ENV_PREFIXES = ['VITE_', 'NEXT_PUBLIC_'];

export default defineConfig(({ mode }) => {
  const env = loadEnv(mode, workspaceDir, ENV_PREFIXES);
  const site = (env.VITE_DOMAIN_URL ?? '').trim().replace(/\/+$/, '');
  return {
    base: './',
    envDir: workspaceDir,
    envPrefix: ENV_PREFIXES,
    esbuild: { jsx: 'automatic' },
    // The pictures live in the workspace's "/assets/"; the account pages add none of their own.
    publicDir: false,
    plugins: [
      {
        name: 'tessarka-account-document',
        transformIndexHtml: (html: string) => html.replace('%TSR_SITE_ICON_URL%', `${site}/assets/icon.png`),
      },
    ],
    build: {
      assetsDir: 'assets',
      sourcemap: false,
      chunkSizeWarningLimit: 4096,
      rollupOptions: {
        output: {
          // The language texts form their own module, preloaded by the document.
          manualChunks: (id: string) => (/\/i18n\/locales\/|\/account\/src\/locales\//.test(id) ? 'i18n' : undefined),
        },
      },
    },
    test: {
      name: 'account',
      environment: 'jsdom',
      globals: true,
      include: ['src/**/*.test.{ts,tsx}'],
      setupFiles: [
        path.resolve(__dirname, '../testing/selector-cache.js'),
        path.resolve(__dirname, '../common/src/test/setup.ts'),
        path.join(workspaceDir, 'src/test/setup.ts'),
      ],
      env: { VITE_API_BASE_URL: 'http://127.0.0.1:4010' },
      // As in the workspace and the site: limits on a hung test on a busy machine, never speed checks.
      testTimeout: 120_000,
      hookTimeout: 60_000,
      passWithNoTests: true,
    },
  };
});
