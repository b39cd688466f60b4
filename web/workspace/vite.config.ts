import { defineConfig } from 'vitest/config';

export default defineConfig({
  base: '/',
  esbuild: { jsx: 'automatic' },
  build: { assetsDir: 'assets', sourcemap: false, chunkSizeWarningLimit: 4096 },
  test: {
    name: 'workspace',
    environment: 'jsdom',
    globals: true,
    include: ['src/**/*.test.{ts,tsx}'],
  },
});
