// The workspace build's module graph (written by web/workspace/build/moduleGraph.ts) and what the
// document loads before its first screen: the entry module, everything it imports statically,
// and the first route's screen module with its own static imports.
import fs from 'node:fs';
import path from 'node:path';

// The libraries that only some screens need; none of them may load before the first screen.
export const HEAVY_PACKAGES = [
  'pdfjs-dist',
  'pdf-lib',
  'mermaid',
  'cytoscape',
  'html-docx-js',
  'turndown',
  'file-saver',
  'ali-oss',
  'katex',
  'markdown-it',
  'react-markdown',
  'remark-gfm',
  'remark-math',
  'rehype-katex',
  'rehype-highlight',
  'rehype-raw',
  'highlight.js',
  'posthog-js',
];

// The first route of a start without a deep link is "/app/search".
export const FIRST_SCREEN = 'src/features/search/views/NewScholarSearch.tsx';

/** The graph of the last workspace build: its staging folder first, else web/dist. */
export function readModuleGraph(repo) {
  const candidates = [
    path.join(repo, 'web', '.build', 'workspace', '.vite', 'module-graph.json'),
    path.join(repo, 'web', 'dist', '.vite', 'module-graph.json'),
  ];
  const found = candidates.find((file) => fs.existsSync(file));
  if (!found) throw new Error(`no module graph (build the pages first): ${candidates.join(', ')}`);
  return JSON.parse(fs.readFileSync(found, 'utf8'));
}

/** The chunks loaded before the first screen shows, each once. */
export function firstRouteChunks(graph, screen = FIRST_SCREEN) {
  const byFile = new Map(graph.chunks.map((chunk) => [chunk.file, chunk]));
  const entry = graph.chunks.find((chunk) => chunk.isEntry);
  if (!entry) throw new Error('the graph has no entry chunk');
  const route = screenChunk(graph, screen);
  if (!route) throw new Error(`no chunk of its own for ${screen}`);
  const seen = new Map();
  const stack = [entry.file, route.file];
  while (stack.length) {
    const file = stack.pop();
    if (seen.has(file)) continue;
    const chunk = byFile.get(file);
    if (!chunk) continue;
    seen.set(file, chunk);
    stack.push(...chunk.imports);
  }
  return { entry, route, chunks: [...seen.values()] };
}

/** The module that a route loads for its screen (the screen may share it with its own helpers). */
export function screenChunk(graph, screen) {
  return graph.chunks.find((chunk) => chunk.isDynamicEntry && (chunk.facade === screen || chunk.sources.includes(screen)));
}

export const rawBytes = (chunks) => chunks.reduce((sum, chunk) => sum + chunk.size, 0);

/** Heavy packages with code in the given chunks, with the chunk that holds each. */
export function heavyIn(chunks) {
  const found = [];
  for (const chunk of chunks) {
    for (const name of Object.keys(chunk.packages)) if (HEAVY_PACKAGES.includes(name)) found.push(`${name} in ${chunk.file}`);
  }
  return found;
}
