import { defineConfig } from 'vitest/config';

export default defineConfig({
  test: {
    projects: ['workspace', 'account', 'shell', 'site'],
  },
});
