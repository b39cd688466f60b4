import path from 'node:path';

import { defineConfig } from 'vitest/config';

export default defineConfig({
  esbuild: { jsx: 'automatic' },
  // The workspace's build settings (the same block the site build hands on).
  envDir: path.resolve(__dirname, '../workspace'),
  resolve: {
    alias: {
      '@site': path.resolve(__dirname, 'src'),
    },
  },
  test: {
    name: 'site',
    environment: 'jsdom',
    globals: true,
    include: ['src/**/*.test.{ts,tsx}', 'build/**/*.test.{ts,mjs}'],
    setupFiles: ['../testing/selector-cache.js', '../common/src/test/setup.ts', '../workspace/src/test/setup.ts', 'src/test/setup.ts'],
    // As in the workspace: screens built on antd render slowly in jsdom on a busy machine (one test
    // file per core runs at a time), so these are limits on a hung test, never speed checks.
    testTimeout: 120_000,
    hookTimeout: 60_000,
    // Requests in page tests go to a loopback address that msw answers from the recorded fixtures.
    env: { VITE_API_BASE_URL: 'http://127.0.0.1:4010' },
  },
});
