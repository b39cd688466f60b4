// Sending the workspace tab (tab 1, web view "app") to an in-app route.
#pragma once

#include <string>
#include <string_view>

#include "support/result.h"

namespace tessarka {

class Shell;

// The script that every native navigation of a web view runs: location.replace, falling back to
// assigning location.href.
std::string navigation_script(std::string_view address);

// Makes tab 1 active with `route` as its url, brings the main window to the front, shows the
// workspace (hiding the other tab views), loads the route's page there, lays the views out and
// emits "tabs-changed". Errors: "state poisoned", "main window not available", "workspace tab
// missing", "tabbar not available", or the failing platform operation's text.
Status navigate_workspace(Shell& shell, std::string_view route);

}  // namespace tessarka
