import { defineConfig } from 'vitest/config';

export default defineConfig({
  base: '/base/',
  esbuild: { jsx: 'automatic' },
  build: { assetsDir: 'assets', sourcemap: false, chunkSizeWarningLimit: 4096 },
  test: {
    name: 'account',
    environment: 'jsdom',
    globals: true,
    include: ['src/**/*.test.{ts,tsx}'],
    passWithNoTests: true,
  },
});
