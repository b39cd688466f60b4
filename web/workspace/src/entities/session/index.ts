// Sessions: the list, the open session, and the dialogs that rename and delete them.
// The only module that code outside this folder imports.
export { ZERO_UUID, resolveSessionId, sessionSelectors, toSessionUuid } from './sessionSelectors';
export {
  SEARCH_LIST_CATEGORIES,
  clearChatSessionId,
  createChat,
  deleteSession,
  editSession,
  fetchSessions,
  getSessionInfo,
  sessionActions,
  sessionReducer,
  sessionThunks,
  setChatSessionId,
  setSearchSessionId,
} from './sessionSlice';
export type { SessionRecord, SessionState } from './sessionSlice';
export { ClearAllModal } from './views/ClearAllModal';
export { DelSessionModal } from './views/DelSessionModal';
export { RenameSessionModal } from './views/RenameSessionModal';
export { SearchSession } from './views/SearchSession';
export { SessionOperatePopover } from './views/SessionOperatePopover';
