// The five window-control commands: not served yet (the pages receive "Command x not found").
#include "main/command_bindings.h"

namespace tessarka::bindings {

bool start_window_drag(Shell&, platform::CommandCall&) { return false; }
bool minimize_window(Shell&, platform::CommandCall&) { return false; }
bool toggle_window_maximize(Shell&, platform::CommandCall&) { return false; }
bool get_window_maximized(Shell&, platform::CommandCall&) { return false; }
bool close_window(Shell&, platform::CommandCall&) { return false; }

}  // namespace tessarka::bindings
