// The set-up hook: runs once on the UI thread when the event loop is ready and builds everything
// the user sees at start, in this order:
//    1. the runtime log under the application data folder (fatal);
//    2. the workspace's initial route: the route of a launch deep link, else "/app/search";
//    3. the menu: "Edit" (cut, copy, paste, select all) and "View" ("Toggle Developer Tools",
//       id "toggle-devtools", CmdOrCtrl+Alt+I); installing it may fail without harm;
//    4. the window "main": "Tessarka", 1280 x 800 logical, no frame, background #0B0F14 (fatal);
//    5. the layout with the strip shown (fatal);
//    6. the cache stamp: milliseconds since the Unix epoch, 0 before it, one reading for all pages;
//    7.-9. "tabbar" on shell/tabs.html?v=<stamp> with the marker script, "app" on
//       index.html?__tessarka_route=<route> with the workspace script (each fatal);
//   10. TabsState: the window, the strip, tab 1 = "app" ("workspace", the route), active, strip shown;
//   11. the tab pool is noted as pending: its views come with the first page (below); a page of
//       a tab that fails to load is replaced by shell/load-failed.html (kTabFailurePage);
//   12. the main window's event handler; 13. the "tessarka-tab-meta" listener;
//   14. the first "tabs-changed" (a poisoned TabsState is fatal: "state poisoned");
//   15. the handler of later deep links.
// Nothing created before a failing step is undone; the hook writes no log line of its own.
#pragma once

#include <string>
#include <string_view>

#include "platform/app.h"
#include "support/result.h"

namespace tessarka {

class Shell;

inline constexpr std::string_view kDefaultRoute = "/app/search";
// What a tab shows when its page cannot be loaded: the address, why, Retry and the system browser.
inline constexpr std::string_view kTabFailurePage = "shell/load-failed.html";

// The shell's menu (step 3).
platform::Menu shell_menu();

// The cache stamp of the shell pages' addresses for a clock reading.
std::string cache_stamp(std::chrono::system_clock::time_point now);

Status app_setup(Shell& shell, platform::App& app);

// The tab pool: "ext2".."ext7" on shell/blank.html?v=<stamp> at the content rectangle, each hidden
// at once and entered into the pool (a failed add ends the creation with its text; a failed hide
// does not). The pool is created when the strip's or the workspace's first page commits (its first
// started load): the views then join a web process that runs, instead of six more pages arriving
// at once at one that is still starting, where a busy machine lost their first loads. A failure
// ends the program as a failed set-up does (status 101), with a line in the runtime log.
// Called for every page load on the UI thread, before the program's page-load handler; only the
// first started load of "tabbar" or "app" after the set-up does anything.
void create_tab_pool_at_first_page(Shell& shell, const platform::PageLoad& load);
Status create_tab_pool(Shell& shell, platform::App& app, platform::Window& window, const std::string& page);

}  // namespace tessarka
