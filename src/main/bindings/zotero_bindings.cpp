// The two Zotero commands: not served yet (the pages receive "Command x not found").
#include "main/command_bindings.h"

namespace tessarka::bindings {

bool import_zotero_sqlite(Shell&, platform::CommandCall&) { return false; }
bool probe_zotero_availability(Shell&, platform::CommandCall&) { return false; }

}  // namespace tessarka::bindings
