// What other screens use of the search feature: the only module they import from it.
export { captureEvent } from './analytics';
export { useLocationSync } from './hooks/useLocationSync';
export { useSearchAnalytics } from './hooks/useSearchAnalytics';
export { questionMetadata, useSearchMessage } from './hooks/useSearchMessage';
export { useSearchSession } from './hooks/useSearchSession';
export { useSearchUrlHandler } from './hooks/useSearchUrlHandler';
export { useSse } from './hooks/useSse';
export { ROWS_PER_PAGE } from './searchTableModel';
export type { Cell, CellMap } from './searchTableModel';
export {
  closeSessionAdvertisement,
  matchAdvertisement,
  postDeepInteractionTrack,
  postQuickInteractionTrack,
  postSearchTrack,
} from './searchThunks';
export type { TrackActionType } from './searchThunks';
export { closeStoppedStream } from './stopSearch';
export { reloadSessionHistory } from './streamLines';
export { GlobalEventHandler, referenceAddress } from './views/GlobalEventHandler';
export { ScholarSearchPageNew } from './views/ScholarSearchPageNew';
export { SearchCategoryRadio } from './views/SearchCategoryRadio';
export { SearchTable } from './views/SearchTable';
export type { PaperRow, SearchTableHandle } from './views/SearchTable';
