// Writes the build's module graph beside Vite's manifest (".vite/module-graph.json" in the output
// folder): every JavaScript chunk with its size, its static and dynamic imports and the packages
// whose code it holds. The start-up size check and the start-up benchmark read it to follow what
// the document loads before the first screen.
import type { Plugin } from 'vite';

export interface GraphChunk {
  file: string;
  name: string;
  isEntry: boolean;
  isDynamicEntry: boolean;
  /** Raw size in bytes of the emitted file. */
  size: number;
  imports: string[];
  dynamicImports: string[];
  /** Source modules of the chunk that dynamic imports name (the route screens, the loaders). */
  facade: string | null;
  /** The page's own source modules in the chunk (paths below web/workspace; the shared package's
   * modules as "../common/..."). */
  sources: string[];
  /** npm packages with code in the chunk, with the rendered bytes of each. */
  packages: Record<string, number>;
}

export interface ModuleGraph {
  chunks: GraphChunk[];
}

/** The npm package of a module id ("@scope/name" or "name"), or null for the page's own code. */
export function packageOf(id: string): string | null {
  const at = id.lastIndexOf('/node_modules/');
  if (at < 0) return null;
  const rest = id.slice(at + '/node_modules/'.length).split('/');
  return rest[0].startsWith('@') ? `${rest[0]}/${rest[1]}` : rest[0];
}

const ownPath = (id: string) => id.replace(/^.*?\/web\/workspace\//, '').replace(/^.*?\/web\/common\//, '../common/');

export function moduleGraph(): Plugin {
  return {
    name: 'tessarka-module-graph',
    apply: 'build',
    generateBundle(_options, bundle) {
      const chunks: GraphChunk[] = [];
      for (const output of Object.values(bundle)) {
        if (output.type !== 'chunk') continue;
        const packages: Record<string, number> = {};
        const sources: string[] = [];
        for (const [id, info] of Object.entries(output.modules)) {
          const name = packageOf(id);
          if (name) packages[name] = (packages[name] ?? 0) + info.renderedLength;
          else if (info.renderedLength > 0) sources.push(ownPath(id));
        }
        chunks.push({
          file: output.fileName,
          name: output.name,
          isEntry: output.isEntry,
          isDynamicEntry: output.isDynamicEntry,
          size: Buffer.byteLength(output.code, 'utf8'),
          imports: output.imports,
          dynamicImports: output.dynamicImports,
          facade: output.facadeModuleId ? ownPath(output.facadeModuleId) : null,
          sources: sources.sort(),
          packages,
        });
      }
      chunks.sort((a, b) => (a.file < b.file ? -1 : 1));
      this.emitFile({ type: 'asset', fileName: '.vite/module-graph.json', source: `${JSON.stringify({ chunks }, null, 1)}\n` });
    },
  };
}
