// The callbacks through which the shell hands the program the events no command carries: page
// loads, menu activations and run events (with the two exit clean-ups). All run on the UI thread.
#pragma once

#include <string>
#include <string_view>

#include "main/tabs/tabs_state.h"
#include "platform/app.h"

namespace tessarka {

class Shell;

inline constexpr std::string_view kCheckForUpdatesEvent = "tessarka-check-for-updates";

// Page loads of every web view; only "app" counts. A load of the path "/logout" or "/logout/"
// (started or finished) sends the workspace to the route "/logout" and nothing else happens for
// it. Any other finished load marks the strip shown, lays the views out and emits "tabs-changed".
void handle_app_page_load(Shell& shell, const platform::PageLoad& load);

// "toggle-devtools": toggles the inspectors of the strip and the active tab. "check-for-updates":
// emits "tessarka-check-for-updates" (payload null) to every page and listener. Others: nothing.
void handle_menu_event(Shell& shell, const std::string& id);

// Opens or closes the inspector of the tab strip and of the active tab's web view, each by its
// own state (open: close it; closed, or the question failed: open it). The two handles are copied
// under the lock and toggled after releasing it. A poisoned lock does nothing.
void toggle_devtools(TabsStateMutex& tabs);

// On the exit request and on the exit itself: stop_proxy_process, then stop_ssr_process. Never
// keeps the loop alive.
void handle_run_event(Shell& shell, platform::RunEvent& event);

// Empty their slot and stop what it held (abort the task / kill the child, outcome ignored); a
// poisoned slot is skipped.
void stop_proxy_process(Shell& shell);
void stop_ssr_process(Shell& shell);

}  // namespace tessarka
