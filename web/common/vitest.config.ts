import path from 'node:path';

import { defineConfig } from 'vitest/config';

export default defineConfig({
  esbuild: { jsx: 'automatic' },
  // The build settings are the workspace's (its .env files), read here by the settings module.
  envDir: path.resolve(__dirname, '../workspace'),
  envPrefix: ['VITE_', 'NEXT_PUBLIC_'],
  test: {
    name: 'common',
    environment: 'jsdom',
    globals: true,
    include: ['src/**/*.test.{ts,tsx}'],
    setupFiles: ['../testing/selector-cache.js', 'src/test/setup.ts'],
    // As in the other packages: limits on a hung test on a busy machine, never speed checks.
    testTimeout: 120_000,
    hookTimeout: 60_000,
    env: { VITE_API_BASE_URL: 'http://127.0.0.1:4010' },
  },
});
