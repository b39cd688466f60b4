// Workspace navigation: sends the workspace tab (tab 1, web view "app") to an in-app route.
//
// Used for deep links (the sign-in callback lands on the search route) and for the sign-out
// route when the workspace loads "/logout". It makes tab 1 active and records the route as its
// address, brings the main window to the front, shows the workspace and hides every other tab,
// loads the page that serves the route, lays the views out again and emits "tabs-changed".
#pragma once

#include <string>
#include <string_view>

#include "support/result.h"

namespace tessarka {

class Shell;

// Answers "state poisoned", "main window not available", "workspace tab missing", "tabbar not
// available" (all with the record unchanged), "failed to resolve packaged app origin", the text
// of a refused UI job, or the layout's error; in the last three cases tab 1 stays active with the
// new route and no "tabs-changed" goes out.
Status navigate_workspace(Shell& shell, std::string_view route);

// The script that every native navigation of a web view runs: it replaces the current page (no
// new history entry) and assigns the address when the replacement throws:
// try{location.replace(J);}catch(_){location.href=J;} with J = json_string_literal(target).
std::string navigation_script(std::string_view target);

// The display text of a failed platform operation, which the tab commands answer unchanged.
std::string error_to_message(Status error);

}  // namespace tessarka
