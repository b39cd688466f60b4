// Every setting or session value of the workspace is one local-storage key with the prefix "tsr_".
export const STORAGE_KEYS = {
  USER_DATA: 'tsr_user_data',
  REFRESH_TOKEN: 'tsr_refresh_token',
  VISITOR: 'tsr_visitor',
  LANG: 'tsr_lang',
  LAST_SEARCH: 'tsr_last_search',
  SESSION_TODO: 'tsr_session_todo',
  SEARCH_CATEGORY: 'tsr_search_category',
  SEARCH_LAYOUT: 'tsr_search_layout',
  SEARCH_TABLE_HIDDEN_COLUMNS: 'tsr_search_table_hidden_columns',
  PROJECT_TABLE_HIDDEN_COLUMNS: 'tsr_project_table_hidden_columns',
  SCHOLAR_SESSIONS: 'tsr_scholar_sessions',
  TRANSLATE_TARGET_LANGUAGE: 'tsr_translate_target_language',
  ZOTERO_AVAILABILITY: 'tsr_zotero_availability',
  DO_NOT_SHOW_NO_LIBRARY_TIP: 'tsr_do_not_show_no_library_tip',
  FILE_METADATA: 'tsr_file_metadata',
  SIDEBAR_COLLAPSED: 'tsr_sidebar_collapsed',
  SIDEBAR_COLLAPSED_CUSTOM: 'tsr_sidebar_collapsed_custom',
  SOURCES_SUBJECT: 'tsr_sources_subject',
  OIDC_STATE: 'tsr_oidc_state',
} as const;

export type StorageKey = (typeof STORAGE_KEYS)[keyof typeof STORAGE_KEYS];

/** Expiry durations in milliseconds. */
export const STORAGE_TIMEOUT_KEYS = {
  REFRESH_TOKEN: 1000 * 60 * 60 * 24 * 14,
  OIDC_STATE: 1000 * 60 * 10,
} as const;

/** The owner mark that the item-details page keeps beside `tsr_file_metadata`. */
export const FILE_METADATA_OWNER_KEY = `${STORAGE_KEYS.FILE_METADATA}__owner`;
