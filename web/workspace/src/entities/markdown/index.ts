// Markdown answers: the renderer and the reference markers inside them.
// The only module that code outside this folder imports.
export { markdownItCutNesting } from './markdownItNesting';
export { MAX_NESTING_DEPTH, remarkCutNesting } from './nestingLimit';
export { findCitationNodeById, findNodeId, referenceList } from './references';
export type { RefRound, ReferenceRecord } from './references';
export { MarkdownRenderer } from './views/MarkdownRenderer';
export { MarkdownText } from './views/MarkdownText';
