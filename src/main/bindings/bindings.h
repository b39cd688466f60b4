// The bindings of the 29 commands, one function each, grouped in one file per owner:
//   bindings/core_bindings.cpp     get_tabs, write_frontend_log, open_system_url,
//                                  copy_image_to_clipboard, check_for_update,
//                                  download_and_install_update, read_dropped_files
//   bindings/tab_bindings.cpp      switch_tab, close_tab, open_tab
//   bindings/window_bindings.cpp   start_window_drag, minimize_window, toggle_window_maximize,
//                                  get_window_maximized, close_window
//   bindings/library_bindings.cpp  the twelve local-library commands
//   bindings/zotero_bindings.cpp   import_zotero_sqlite, probe_zotero_availability
// The dispatcher (dispatcher.cpp) holds the table that names them; the rules of a binding are in
// call_args.h. Every binding answers its call exactly once.
#pragma once

#include "platform/bridge.h"

namespace tessarka {

class Shell;

namespace bindings {

using Binder = void (*)(Shell& shell, platform::CommandCall& call);

// core (the three task commands run on a worker thread of the async runtime)
void get_tabs(Shell& shell, platform::CommandCall& call);
void write_frontend_log(Shell& shell, platform::CommandCall& call);
void open_system_url(Shell& shell, platform::CommandCall& call);
void copy_image_to_clipboard(Shell& shell, platform::CommandCall& call);
void check_for_update(Shell& shell, platform::CommandCall& call);
void download_and_install_update(Shell& shell, platform::CommandCall& call);
void read_dropped_files(Shell& shell, platform::CommandCall& call);

// tabs
void switch_tab(Shell& shell, platform::CommandCall& call);
void close_tab(Shell& shell, platform::CommandCall& call);
void open_tab(Shell& shell, platform::CommandCall& call);

// window controls
void start_window_drag(Shell& shell, platform::CommandCall& call);
void minimize_window(Shell& shell, platform::CommandCall& call);
void toggle_window_maximize(Shell& shell, platform::CommandCall& call);
void get_window_maximized(Shell& shell, platform::CommandCall& call);
void close_window(Shell& shell, platform::CommandCall& call);

// local library
void init_account_db(Shell& shell, platform::CommandCall& call);
void get_local_bootstrap_status(Shell& shell, platform::CommandCall& call);
void get_local_libraries(Shell& shell, platform::CommandCall& call);
void get_local_items(Shell& shell, platform::CommandCall& call);
void list_local_items(Shell& shell, platform::CommandCall& call);
void get_local_item_detail(Shell& shell, platform::CommandCall& call);
void mark_local_items_deleted(Shell& shell, platform::CommandCall& call);
void upsert_local_libraries(Shell& shell, platform::CommandCall& call);
void upsert_local_items(Shell& shell, platform::CommandCall& call);
void mirror_local_scope(Shell& shell, platform::CommandCall& call);
void copy_file_to_managed_store(Shell& shell, platform::CommandCall& call);
void open_managed_pdf(Shell& shell, platform::CommandCall& call);

// Zotero import
void import_zotero_sqlite(Shell& shell, platform::CommandCall& call);
void probe_zotero_availability(Shell& shell, platform::CommandCall& call);

}  // namespace bindings
}  // namespace tessarka
