// The local library: the account's database, its collections and items, and local files to upload.
// The only module that code outside this folder imports.
export {
  batchMoveItems,
  collectionActions,
  collectionReducer,
  collectionSelectors,
  createCollection,
  deleteCollection,
  deleteItem,
  getCollectionTreeList,
  getIndexCount,
  getItemDetail,
  importPdfToCollection,
  importToCollection,
  INITIAL_TABLE_QUERY,
  moveCollection,
  renameCollection,
  restoreCollections,
  restoreItems,
  tableQueryLoad,
} from './collectionSlice';
export type { CollectionNode, CollectionPagination, TableQuery } from './collectionSlice';
export type { WithCollection } from './collectionSlice';
export { useCollections } from './hooks/useCollections';
export { bootstrapLibraryScope, loadLibraryScope } from './libraryScope';
export {
  ROOT_LIBRARY_SCOPE,
  countKeptLocalItems,
  extractErrorMessage,
  getLocalBootstrapStatus,
  getLocalItemDetail,
  importZoteroSqlite,
  initAccountDb,
  localDbReducer,
  localDbSelectors,
  localDbThunks,
  probeZoteroAvailability,
  resetLocalDbState,
  upsertLocalItems,
} from './localDbSlice';
export type {
  LocalBootstrapStatus,
  LocalDbState,
  LocalItemDetail,
  LocalItemRecord,
  ZoteroImportResult,
} from './localDbSlice';
export type { WithLocalDb } from './localDbSlice';
export { getScopeLibraryId, isLocalEntityId } from './localRecords';
export type { CollectionItem, CollectionItemDetail, CollectionItemsPage } from './localRecords';
export {
  buildLocalImportUploadFile,
  ensureServerParentForUpload,
  resetServerParentCaches,
} from './localUpload';
export {
  LOCAL_TRASH_STORAGE_KEY,
  getLocalTrashItems,
  getTrashCollections,
  getTrashItems,
  restoreLocalItems,
  trashActions,
  trashReducer,
  trashSelectors,
} from './trashSlice';
export type { TrashState } from './trashSlice';
export type { WithTrash } from './trashSlice';
