// The stored keys that the persistence module (app/store/persistence.ts) writes without a store, and the
// actions its listeners turn into writes of the rest. The sign-in steps, the language choice and the
// avatar cache run where no store may exist (before the application root, in a cover rendered into
// a root of its own, on the way to the provider's page), so they get plain named writes here; every
// other writer dispatches one of the actions below. This module imports nothing of the workspace, so
// any layer can reach it. Beside these two files only the scholar sessions' gathered store
// (features/scholarChat/scholarStorage.ts, called by the listeners) writes local storage; nothing
// else in the workspace writes storage or a cookie.
//
//   tsr_oidc_state                 the pending sign-in's state, for ten minutes; removed once used
//   tsr_last_search                removed when a sign-in starts without it, and once a sign-in
//                                  from the scholar search page has taken it along
//   tsr_lang                       the chosen language (and the tsr_lang cookie for the site pages)
//   logto_oidc_state, logto_oidc_nonce   (session storage) left by the provider's script; removed on sign-out
//   img_cache_index, img_<hash>    the avatar cache: at most four copies, listed oldest first
//   tsr_visitor                    removed once a sign-in has completed
//   tsr_do_not_show_no_library_tip the LLM step's "no library" tip was closed
//   tsr_sidebar_collapsed          the sidebar's automatic collapse state
//   tsr_sidebar_collapsed_custom   the user's own collapse choice, which wins over automatic ones
//   tsr_search_category            the search kind a reopened review-list session searches with, and
//                                  dropped when it holds no kind the search box knows
//   tsr_file_metadata              the narrow library list handed to the item-details page, with the
//   tsr_file_metadata__owner       mark of the details page that holds it
//   tsr_search_table_hidden_columns, tsr_project_table_hidden_columns   the result table's hidden columns
//   idea_discovery_progress_cache  (plain JSON) each idea-discovery run's estimated progress
//   tessarka.searchTool.moreMenuGuideSeen.v1   (plain "1") the search tool's more-menu guide was shown
import { createAction } from '@reduxjs/toolkit';

import {
  FILE_METADATA_OWNER_KEY,
  STORAGE_KEYS,
  STORAGE_TIMEOUT_KEYS,
  StorageTTL,
  setLangCookie,
} from '@tessarka/common/storage';

export { FILE_METADATA_OWNER_KEY };
export const OIDC_STATE_KEY = STORAGE_KEYS.OIDC_STATE;
export const IDEA_PROGRESS_CACHE_KEY = 'idea_discovery_progress_cache';
export const MORE_MENU_GUIDE_STORAGE_KEY = 'tessarka.searchTool.moreMenuGuideSeen.v1';
export const AVATAR_CACHE_INDEX_KEY = 'img_cache_index';
export const AVATAR_CACHE_LIMIT = 4;
/** The session-storage keys the provider's sign-in script leaves behind. */
export const PROVIDER_SESSION_KEYS = ['logto_oidc_state', 'logto_oidc_nonce'] as const;
export const HIDDEN_COLUMNS_KEYS = [STORAGE_KEYS.SEARCH_TABLE_HIDDEN_COLUMNS, STORAGE_KEYS.PROJECT_TABLE_HIDDEN_COLUMNS] as const;
export type HiddenColumnsKey = (typeof HIDDEN_COLUMNS_KEYS)[number];

export interface IdeaProgressEntry {
  startTime: number;
  endTime: number;
  progress: number;
}

// Plain writes, for callers that may have no store.

/** Keeps a new sign-in request's state for ten minutes. */
export function storeSignInState(state: string): void {
  StorageTTL.set(OIDC_STATE_KEY, state, { expiresInMs: STORAGE_TIMEOUT_KEYS.OIDC_STATE });
}

export function forgetLastSearch(): void {
  StorageTTL.remove(STORAGE_KEYS.LAST_SEARCH);
}

/** Keeps the chosen language; with `writeCookie` also in the cookie the site pages read. */
export function storeLanguage(lang: string, { store = true, writeCookie = false } = {}): void {
  if (store) StorageTTL.set(STORAGE_KEYS.LANG, lang);
  if (writeCookie) setLangCookie(lang);
}

export function forgetProviderSessionState(): void {
  for (const key of PROVIDER_SESSION_KEYS) {
    try {
      window.sessionStorage.removeItem(key);
    } catch {
      // storage may be unavailable
    }
  }
}

export const isReservedAvatarKey = (key: string) => key.startsWith('tsr_') || key === AVATAR_CACHE_INDEX_KEY;

function readAvatarIndex(): string[] {
  try {
    const parsed: unknown = JSON.parse(window.localStorage.getItem(AVATAR_CACHE_INDEX_KEY) ?? '[]');
    return Array.isArray(parsed) ? parsed.filter((entry): entry is string => typeof entry === 'string') : [];
  } catch {
    return [];
  }
}

/** Stores an avatar copy, evicting the oldest beyond four; throws when the key is reserved or the storage refuses the write. */
export function writeAvatarCache(key: string, dataUrl: string): void {
  if (isReservedAvatarKey(key)) throw new Error(`Refusing to cache an avatar under ${key}`);
  const storage = window.localStorage;
  const index = readAvatarIndex().filter((entry) => entry !== key && !isReservedAvatarKey(entry));
  while (index.length >= AVATAR_CACHE_LIMIT) {
    const oldest = index.shift()!;
    storage.removeItem(oldest);
  }
  storage.setItem(key, dataUrl);
  index.push(key);
  storage.setItem(AVATAR_CACHE_INDEX_KEY, JSON.stringify(index));
}

/** Each run's stored progress; a broken or missing copy reads as none. */
export function readIdeaProgressCache(): Record<string, IdeaProgressEntry> {
  try {
    const parsed: unknown = JSON.parse(window.localStorage.getItem(IDEA_PROGRESS_CACHE_KEY) ?? '{}');
    return parsed && typeof parsed === 'object' && !Array.isArray(parsed) ? (parsed as Record<string, IdeaProgressEntry>) : {};
  } catch {
    return {};
  }
}

// Actions that only the persistence listeners act on (no reducer changes state for them).

export const storedKeyActions = {
  /** A sign-in return carried the stored state: it is used up. */
  signInStateUsed: createAction('storedKeys/signInStateUsed'),
  /** A sign-in has completed: the visitor record is no longer needed. */
  visitorLeft: createAction('storedKeys/visitorLeft'),
  /** The LLM step's "no library" tip was closed for good. */
  noLibraryTipClosed: createAction('storedKeys/noLibraryTipClosed'),
  /** The sidebar collapsed or expanded by itself (`automatic`) or by the user's hand. */
  sidebarCollapsed: createAction<{ collapsed: boolean; automatic: boolean }>('storedKeys/sidebarCollapsed'),
  /** The kind of search a reopened session goes on with, kept for the search page it opens. */
  searchCategoryKept: createAction<'search' | 'quick_search'>('storedKeys/searchCategoryKept'),
  /** The stored search kind is none the search box knows. */
  searchCategoryDropped: createAction('storedKeys/searchCategoryDropped'),
  /** The narrow library list hands its rows to the item-details page it opens. */
  fileListHandedOver: createAction<unknown>('storedKeys/fileListHandedOver'),
  /** An item-details page holds the handed rows under this mark. */
  fileListClaimed: createAction<string>('storedKeys/fileListClaimed'),
  /** The details page with this mark has gone: the rows go too, unless a newer page holds them. */
  fileListReleased: createAction<string>('storedKeys/fileListReleased'),
  /** The result table's hidden columns. */
  hiddenColumnsChosen: createAction<{ key: HiddenColumnsKey; columns: string[] }>('storedKeys/hiddenColumnsChosen'),
  /** One idea-discovery run's progress estimate; `null` forgets it. */
  ideaProgress: createAction<{ id: string; entry: IdeaProgressEntry | null }>('storedKeys/ideaProgress'),
  /** The search tool's more-menu guide has been shown. */
  moreMenuGuideSeen: createAction('storedKeys/moreMenuGuideSeen'),
};
