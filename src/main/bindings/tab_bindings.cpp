// switch_tab, close_tab, open_tab: not served yet (the pages receive "Command x not found").
#include "main/command_bindings.h"

namespace tessarka::bindings {

bool switch_tab(Shell&, platform::CommandCall&) { return false; }
bool close_tab(Shell&, platform::CommandCall&) { return false; }
bool open_tab(Shell&, platform::CommandCall&) { return false; }

}  // namespace tessarka::bindings
