// The bindings of the 27 commands, one function each, grouped in one file per owner:
//   bindings/core_bindings.cpp     get_tabs, write_frontend_log, open_system_url,
//                                  copy_image_to_clipboard, check_for_update,
//                                  download_and_install_update, read_dropped_files
//   bindings/tab_bindings.cpp      switch_tab, close_tab, open_tab
//   bindings/window_bindings.cpp   start_window_drag, minimize_window, toggle_window_maximize,
//                                  get_window_maximized, close_window
//   bindings/library_bindings.cpp  the ten local-library commands
//   bindings/zotero_bindings.cpp   import_zotero_sqlite, probe_zotero_availability
// The dispatcher (dispatcher.cpp) holds the table that names them; the rules of a binding are in
// command_binding.h. A binding that returns false leaves the command unknown to the pages.
#pragma once

#include "platform/bridge.h"

namespace tessarka {

class Shell;

namespace bindings {

using Binder = bool (*)(Shell& shell, platform::CommandCall& call);

// core (the three task commands run on a worker thread of the async runtime)
bool get_tabs(Shell& shell, platform::CommandCall& call);
bool write_frontend_log(Shell& shell, platform::CommandCall& call);
bool open_system_url(Shell& shell, platform::CommandCall& call);
bool copy_image_to_clipboard(Shell& shell, platform::CommandCall& call);
bool check_for_update(Shell& shell, platform::CommandCall& call);
bool download_and_install_update(Shell& shell, platform::CommandCall& call);
bool read_dropped_files(Shell& shell, platform::CommandCall& call);

// tabs
bool switch_tab(Shell& shell, platform::CommandCall& call);
bool close_tab(Shell& shell, platform::CommandCall& call);
bool open_tab(Shell& shell, platform::CommandCall& call);

// window controls
bool start_window_drag(Shell& shell, platform::CommandCall& call);
bool minimize_window(Shell& shell, platform::CommandCall& call);
bool toggle_window_maximize(Shell& shell, platform::CommandCall& call);
bool get_window_maximized(Shell& shell, platform::CommandCall& call);
bool close_window(Shell& shell, platform::CommandCall& call);

// local library
bool init_account_db(Shell& shell, platform::CommandCall& call);
bool get_local_bootstrap_status(Shell& shell, platform::CommandCall& call);
bool get_local_libraries(Shell& shell, platform::CommandCall& call);
bool get_local_items(Shell& shell, platform::CommandCall& call);
bool get_local_item_detail(Shell& shell, platform::CommandCall& call);
bool mark_local_items_deleted(Shell& shell, platform::CommandCall& call);
bool upsert_local_libraries(Shell& shell, platform::CommandCall& call);
bool upsert_local_items(Shell& shell, platform::CommandCall& call);
bool copy_file_to_managed_store(Shell& shell, platform::CommandCall& call);
bool open_managed_pdf(Shell& shell, platform::CommandCall& call);

// Zotero import
bool import_zotero_sqlite(Shell& shell, platform::CommandCall& call);
bool probe_zotero_availability(Shell& shell, platform::CommandCall& call);

}  // namespace bindings
}  // namespace tessarka
