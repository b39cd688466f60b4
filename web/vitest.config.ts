import { createRequire } from 'node:module';
import { availableParallelism } from 'node:os';
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

export default defineConfig({
  test: {
    // One test file per core at a time. Vitest's default keeps one core for its main process, which
    // mostly waits: on a two-core machine that ran the files one at a time on one core.
    maxWorkers: availableParallelism(),
    projects: [
      'common',
      'workspace',
      'account',
      'shell',
      'site',
      // The scripts the native side injects into pages (src/**/scripts/*.js), run in jsdom.
      {
        // They sit outside web/, so their imports are resolved from here.
        server: { fs: { allow: [fileURLToPath(new URL('..', import.meta.url))] } },
        resolve: { alias: { jsdom: createRequire(import.meta.url).resolve('jsdom') } },
        test: {
          name: 'injected',
          root: fileURLToPath(new URL('../src', import.meta.url)),
          environment: 'jsdom',
          include: ['**/scripts/*.test.js'],
          setupFiles: [fileURLToPath(new URL('testing/selector-cache.js', import.meta.url))],
        },
      },
    ],
  },
});
