// The page API that the native shell injects into every document as `window.__TESSARKA__`.

export type Unlisten = () => void;

export interface DesktopEvent<T = unknown> {
  event: string;
  payload: T;
}

export interface DesktopWindowHandle {
  label: string;
  isMaximized(): Promise<boolean>;
  toggleMaximize(): Promise<void>;
  startDragging(): Promise<void>;
}

export interface TessarkaBridge {
  core?: {
    invoke?: <T = unknown>(name: string, args?: Record<string, unknown>) => Promise<T>;
    convertFileSrc?: (path: string, protocol?: string) => string;
  };
  event?: {
    listen?: <T = unknown>(name: string, handler: (event: DesktopEvent<T>) => void) => Promise<Unlisten>;
    emit?: (name: string, payload?: unknown) => Promise<void>;
  };
  window?: {
    getCurrent?: () => DesktopWindowHandle;
  };
}

declare global {
  interface Window {
    __TESSARKA__?: TessarkaBridge;
    isTessarkaDesktop?: boolean;
    __TESSARKA_DESKTOP_DISABLE_WINDOW_OPEN_BRIDGE__?: boolean;
    __tessarkaDesktopWindowOpenInstalled?: boolean;
    __tessarkaDesktopConsoleLoggingInstalled?: boolean;
    __tessarkaDesktopSuppressNextWindowOpen?: string | null;
  }
}

/** Native commands that the workspace calls. */
export const DESKTOP_COMMANDS = {
  openTab: 'open_tab',
  switchTab: 'switch_tab',
  openSystemUrl: 'open_system_url',
  writeFrontendLog: 'write_frontend_log',
  checkForUpdate: 'check_for_update',
  downloadAndInstallUpdate: 'download_and_install_update',
  initAccountDb: 'init_account_db',
  getLocalBootstrapStatus: 'get_local_bootstrap_status',
  getLocalItems: 'get_local_items',
  listLocalItems: 'list_local_items',
  getLocalItemDetail: 'get_local_item_detail',
  upsertLocalLibraries: 'upsert_local_libraries',
  upsertLocalItems: 'upsert_local_items',
  mirrorLocalScope: 'mirror_local_scope',
  markLocalItemsDeleted: 'mark_local_items_deleted',
  probeZoteroAvailability: 'probe_zotero_availability',
  importZoteroSqlite: 'import_zotero_sqlite',
  readDroppedFiles: 'read_dropped_files',
  copyImageToClipboard: 'copy_image_to_clipboard',
} as const;
