// The ten local-library commands: not served yet (the pages receive "Command x not found").
#include "main/command_bindings.h"

namespace tessarka::bindings {

bool init_account_db(Shell&, platform::CommandCall&) { return false; }
bool get_local_bootstrap_status(Shell&, platform::CommandCall&) { return false; }
bool get_local_libraries(Shell&, platform::CommandCall&) { return false; }
bool get_local_items(Shell&, platform::CommandCall&) { return false; }
bool get_local_item_detail(Shell&, platform::CommandCall&) { return false; }
bool mark_local_items_deleted(Shell&, platform::CommandCall&) { return false; }
bool upsert_local_libraries(Shell&, platform::CommandCall&) { return false; }
bool upsert_local_items(Shell&, platform::CommandCall&) { return false; }
bool copy_file_to_managed_store(Shell&, platform::CommandCall&) { return false; }
bool open_managed_pdf(Shell&, platform::CommandCall&) { return false; }

}  // namespace tessarka::bindings
