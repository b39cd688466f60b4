// What the page keeps in local storage, written in one place: a listener middleware that turns
// actions into writes of the stored keys (reducers only compute state), and the reads that seed a
// new store. Every key and its format stay as the pages have always stored them.
//
//   tsr_session_todo         the book of running sessions (entities/chat/pendingRuns.ts), from
//                            every stream's run and end records and from how it closed
//   tsr_user_data            the signed-in user's record: set on sign-in, on setUser and with a
//                            refreshed token; removed on clearUser and when its token has no claims
//   tsr_refresh_token        the refresh token, for 14 days from sign-in; removed on clearUser
//   tsr_visitor              the visitor record, from each visitor answer
//   tsr_last_search          the search box's text as typed; removed on clearUser
//   tsr_do_not_show_no_library_tip  removed on clearUser
//   tsr_search_category, tsr_search_layout            the chosen search kind and layout
//   tsr_zotero_availability  the last Zotero probe's answer
//   tsr_local_trash          the ids of locally deleted items, by account, after each change
//   tsr_scholar_sessions     the scholar sessions (features/scholarChat/scholarStorage.ts, gathered
//                            writes): each kept live message, each end record's run, each history
//                            load's session; removed on a stop
//   libraryToSurveyId        the library items chosen for a new review (plain JSON), until its run
// The token cookie and the sign-in cookie follow the user record. The keys written where no store may
// exist (the sign-in steps, the language, the avatar cache) and the keys of the actions in
// store/storedKeys.ts are listed there; that module is part of this one.
import { createListenerMiddleware, type Middleware, type UnknownAction } from '@reduxjs/toolkit';

import { observeStreams } from '../../api/eventStream';
import { applyStreamNotice, pendingRunsActions, type PendingRuns, type PendingRunsState } from '../../entities/chat';
import {
  LOCAL_TRASH_STORAGE_KEY,
  probeZoteroAvailability,
  trashActions,
  type TrashState,
} from '../../entities/localLibrary';
import { lastSearchActions, quickSearchActions } from '../../entities/quickSearch';
import {
  FILE_METADATA_OWNER_KEY,
  IDEA_PROGRESS_CACHE_KEY,
  MORE_MENU_GUIDE_STORAGE_KEY,
  forgetLastSearch,
  readIdeaProgressCache,
  storedKeyActions,
} from '../../store/storedKeys';
import { LIBRARY_TO_SURVEY_KEY, libraryHandOverActions } from '../../entities/session';
import { historySessionId, scholarChatActions, type ScholarChatState } from '../../features/scholarChat/scholarChatSlice';
import {
  persistScholarMessageToStorage,
  removeStoredScholarSessions,
  storeScholarSession,
  tryHandleDoneForStorage,
} from '../../features/scholarChat/scholarStorage';
import {
  NO_STORED_USER,
  createVisitor,
  readStoredUser,
  refreshToken,
  restoreUserFromJWT,
  signedInUser,
  userActions,
  userCallback,
  type UserRecord,
} from '../../entities/user';
import {
  STORAGE_KEYS,
  STORAGE_TIMEOUT_KEYS,
  StorageTTL,
  clearTokenCookie,
  removeUserRegisteredLoginCookie,
  setTokenCookie,
  setUserRegisteredLoginCookie,
} from '@tessarka/common/storage';

interface PersistedState {
  pendingRuns: PendingRunsState;
}

const readPendingRuns = (): PendingRuns => StorageTTL.get<PendingRuns>(STORAGE_KEYS.SESSION_TODO, {}) ?? {};

/** The parts of a new store's state that come from storage. */
export function loadPersistedState(): PersistedState {
  return { pendingRuns: { runs: readPendingRuns(), streams: {} } };
}

/** The listener middleware that writes the stored keys. */
export function createPersistenceMiddleware(): Middleware {
  const listener = createListenerMiddleware();

  listener.startListening({
    actionCreator: pendingRunsActions.streamNotice,
    effect: (action, api) => {
      // The stored copy is read afresh: other pages of the application book and unbook too.
      const stored = readPendingRuns();
      const before = (api.getOriginalState() as PersistedState).pendingRuns;
      if (applyStreamNotice(stored, before.streams, action.payload)) StorageTTL.set(STORAGE_KEYS.SESSION_TODO, stored);
    },
  });

  listener.startListening({
    actionCreator: userActions.setUser,
    effect: (action) => {
      StorageTTL.set(STORAGE_KEYS.USER_DATA, action.payload);
      setUserRegisteredLoginCookie(true);
    },
  });
  listener.startListening({
    actionCreator: userActions.clearUser,
    effect: () => {
      for (const key of [STORAGE_KEYS.USER_DATA, STORAGE_KEYS.REFRESH_TOKEN, STORAGE_KEYS.LAST_SEARCH, STORAGE_KEYS.DO_NOT_SHOW_NO_LIBRARY_TIP]) {
        StorageTTL.remove(key);
      }
      removeUserRegisteredLoginCookie();
      clearTokenCookie();
    },
  });
  listener.startListening({
    actionCreator: userCallback.fulfilled,
    effect: (action) => {
      const answer = action.payload;
      let user = null;
      try {
        user = signedInUser(answer);
      } catch {
        // the reducer has said why; nothing is stored
      }
      if (!user) return;
      setTokenCookie(String(answer.token));
      StorageTTL.set(STORAGE_KEYS.USER_DATA, answer);
      StorageTTL.set(STORAGE_KEYS.REFRESH_TOKEN, answer.refresh_token, { expiresInMs: STORAGE_TIMEOUT_KEYS.REFRESH_TOKEN });
      setUserRegisteredLoginCookie(true);
    },
  });
  listener.startListening({
    actionCreator: refreshToken.fulfilled,
    effect: (action) => {
      const answer = action.payload;
      if (!answer) return;
      const record: UserRecord = { ...(readStoredUser() ?? action.meta.user), token: answer.id_token, avatar: answer.avatar };
      if (typeof answer.id_token === 'string') setTokenCookie(answer.id_token);
      StorageTTL.set(STORAGE_KEYS.USER_DATA, record);
    },
  });
  listener.startListening({
    actionCreator: restoreUserFromJWT.fulfilled,
    effect: () => setUserRegisteredLoginCookie(true),
  });
  listener.startListening({
    actionCreator: restoreUserFromJWT.rejected,
    effect: (action) => {
      // A stored record whose token has no claims is dropped.
      if (action.payload !== NO_STORED_USER) StorageTTL.remove(STORAGE_KEYS.USER_DATA);
      setUserRegisteredLoginCookie(false);
    },
  });
  listener.startListening({
    actionCreator: createVisitor.fulfilled,
    effect: (action) => {
      if (action.payload) StorageTTL.set(STORAGE_KEYS.VISITOR, action.payload);
      else StorageTTL.remove(STORAGE_KEYS.VISITOR);
    },
  });

  listener.startListening({
    actionCreator: quickSearchActions.setSearchCategory,
    effect: (action) => StorageTTL.set(STORAGE_KEYS.SEARCH_CATEGORY, action.payload),
  });
  listener.startListening({
    actionCreator: quickSearchActions.setSearchLayout,
    effect: (action) => StorageTTL.set(STORAGE_KEYS.SEARCH_LAYOUT, action.payload),
  });

  listener.startListening({
    actionCreator: probeZoteroAvailability.fulfilled,
    effect: (action) => {
      if (action.payload === null || action.payload === undefined) StorageTTL.remove(STORAGE_KEYS.ZOTERO_AVAILABILITY);
      else if (action.payload) StorageTTL.set(STORAGE_KEYS.ZOTERO_AVAILABILITY, action.payload);
    },
  });
  listener.startListening({
    actionCreator: probeZoteroAvailability.rejected,
    effect: () => StorageTTL.remove(STORAGE_KEYS.ZOTERO_AVAILABILITY),
  });

  listener.startListening({
    predicate: (action) => trashActions.addLocalDeleted.match(action) || trashActions.removeLocalDeleted.match(action),
    effect: (_action, api) => StorageTTL.set(LOCAL_TRASH_STORAGE_KEY, (api.getState() as { trash: TrashState }).trash.localDeleted),
  });

  const scholarOf = (state: unknown) => (state as { scholarChat: ScholarChatState }).scholarChat;
  listener.startListening({
    actionCreator: scholarChatActions.addMessage,
    effect: (_action, api) => {
      // A kept message lands in the current round of its session, whose list is then a new one.
      const before = scholarOf(api.getOriginalState());
      const after = scholarOf(api.getState());
      const message = after.latestMessage;
      if (!message || message.session_uuid === undefined || message.session_uuid === null) return;
      const sessionId = String(message.session_uuid);
      const roundId = after.scholarSessions[sessionId]?.currentRoundId;
      if (!roundId) return;
      const list = after.scholarSessions[sessionId].rounds[roundId];
      if (!list || list === before.scholarSessions[sessionId]?.rounds[roundId]) return;
      persistScholarMessageToStorage(sessionId, roundId, message, after.latestMessageTs);
    },
  });
  listener.startListening({
    actionCreator: scholarChatActions.roundDone,
    effect: (action) => tryHandleDoneForStorage(action.payload.text.trim()),
  });
  listener.startListening({
    actionCreator: scholarChatActions.addHistoryMessages,
    effect: (action, api) => {
      const sessionId = historySessionId(action.payload, scholarOf(api.getOriginalState()).currentSessionId);
      const session = sessionId ? scholarOf(api.getState()).scholarSessions[sessionId] : undefined;
      // The gathered copy goes on changing in place: it gets its own copy of the frozen state.
      if (session) storeScholarSession(JSON.parse(JSON.stringify(session)));
    },
  });
  listener.startListening({
    actionCreator: scholarChatActions.break,
    effect: (action, api) => {
      const id = action.payload.sessionId;
      if (id && scholarOf(api.getOriginalState()).scholarSessions[id]) removeStoredScholarSessions();
    },
  });

  listener.startListening({
    actionCreator: lastSearchActions.typed,
    effect: (action) => StorageTTL.set(STORAGE_KEYS.LAST_SEARCH, action.payload),
  });
  listener.startListening({
    actionCreator: libraryHandOverActions.handedOver,
    effect: (action) => localStorage.setItem(LIBRARY_TO_SURVEY_KEY, JSON.stringify(action.payload)),
  });
  listener.startListening({
    actionCreator: libraryHandOverActions.usedUp,
    effect: () => localStorage.removeItem(LIBRARY_TO_SURVEY_KEY),
  });
  listener.startListening({ actionCreator: lastSearchActions.forgotten, effect: forgetLastSearch });

  listener.startListening({
    actionCreator: storedKeyActions.signInStateUsed,
    effect: () => StorageTTL.remove(STORAGE_KEYS.OIDC_STATE),
  });
  listener.startListening({
    actionCreator: storedKeyActions.visitorLeft,
    effect: () => StorageTTL.remove(STORAGE_KEYS.VISITOR),
  });
  listener.startListening({
    actionCreator: storedKeyActions.noLibraryTipClosed,
    effect: () => StorageTTL.set(STORAGE_KEYS.DO_NOT_SHOW_NO_LIBRARY_TIP, true),
  });
  listener.startListening({
    actionCreator: storedKeyActions.sidebarCollapsed,
    effect: ({ payload }) =>
      StorageTTL.set(payload.automatic ? STORAGE_KEYS.SIDEBAR_COLLAPSED : STORAGE_KEYS.SIDEBAR_COLLAPSED_CUSTOM, payload.collapsed),
  });
  listener.startListening({
    actionCreator: storedKeyActions.searchCategoryKept,
    effect: (action) => StorageTTL.set(STORAGE_KEYS.SEARCH_CATEGORY, action.payload),
  });
  listener.startListening({
    actionCreator: storedKeyActions.searchCategoryDropped,
    effect: () => StorageTTL.remove(STORAGE_KEYS.SEARCH_CATEGORY),
  });
  listener.startListening({
    actionCreator: storedKeyActions.fileListHandedOver,
    effect: (action) => StorageTTL.set(STORAGE_KEYS.FILE_METADATA, action.payload),
  });
  listener.startListening({
    actionCreator: storedKeyActions.fileListClaimed,
    effect: (action) => StorageTTL.set(FILE_METADATA_OWNER_KEY, action.payload),
  });
  listener.startListening({
    actionCreator: storedKeyActions.fileListReleased,
    effect: (action) => {
      if (StorageTTL.get(FILE_METADATA_OWNER_KEY) !== action.payload) return;
      StorageTTL.remove(STORAGE_KEYS.FILE_METADATA);
      StorageTTL.remove(FILE_METADATA_OWNER_KEY);
    },
  });
  listener.startListening({
    actionCreator: storedKeyActions.hiddenColumnsChosen,
    effect: ({ payload }) => StorageTTL.set(payload.key, payload.columns),
  });
  listener.startListening({
    actionCreator: storedKeyActions.ideaProgress,
    effect: ({ payload }) => {
      // Read afresh: another page may be following another run.
      const cache = readIdeaProgressCache();
      if (payload.entry) cache[payload.id] = payload.entry;
      else delete cache[payload.id];
      localStorage.setItem(IDEA_PROGRESS_CACHE_KEY, JSON.stringify(cache));
    },
  });
  listener.startListening({
    actionCreator: storedKeyActions.moreMenuGuideSeen,
    effect: () => {
      try {
        localStorage.setItem(MORE_MENU_GUIDE_STORAGE_KEY, '1');
      } catch {
        // refused: the guide shows again next time
      }
    },
  });

  return listener.middleware;
}

/**
 * Connects a store to what happens outside it: every stream's notices reach its book, and the
 * book follows what other pages of the application store.
 */
export function connectPersistence(dispatch: (action: UnknownAction) => unknown): void {
  observeStreams((notice) => dispatch(pendingRunsActions.streamNotice(notice)));
  if (typeof window === 'undefined') return;
  window.addEventListener('storage', (event) => {
    if (event.key === STORAGE_KEYS.SESSION_TODO || event.key === null) dispatch(pendingRunsActions.storedRunsRead(readPendingRuns()));
  });
}
