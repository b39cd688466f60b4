// Sessions: the list, the open session, and the dialogs that rename and delete them.
// The only module that code outside this folder imports.
export { LIBRARY_TO_SURVEY_KEY, libraryHandOverActions } from './libraryHandOver';
export { openQuestionSession } from './questionSession';
export { ZERO_UUID, resolveSessionId, sessionSelectors, toSessionUuid } from './sessionSelectors';
export {
  SEARCH_LIST_CATEGORIES,
  clearChatSessionId,
  createChat,
  deleteSession,
  editSession,
  fetchSessions,
  getSessionInfo,
  reloadSessions,
  sessionActions,
  sessionReducer,
  sessionThunks,
  setChatSessionId,
  setSearchSessionId,
} from './sessionSlice';
export type { SessionRecord, SessionState } from './sessionSlice';
export type { WithSession } from './sessionSlice';
export type { SessionReads } from './sessionSelectors';
export { SessionDialogs } from './views/SessionDialogs';
export { SessionOperatePopover } from './views/SessionOperatePopover';
export { displayTitle } from './views/sessionPaths';
