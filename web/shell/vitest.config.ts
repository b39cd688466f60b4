import { defineConfig } from 'vitest/config';

export default defineConfig({
  test: {
    name: 'shell',
    environment: 'jsdom',
    globals: true,
    include: ['src/**/*.test.{ts,js}'],
    setupFiles: ['../testing/selector-cache.js'],
    passWithNoTests: true,
  },
});
