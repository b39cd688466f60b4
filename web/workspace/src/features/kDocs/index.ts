// What other screens use of the kDocs feature: the only module they import from it.
export { fetchKnowledgeDocumentChunks } from './kDocsSlice';
