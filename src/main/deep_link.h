// Deep links ("tessarka://callback?code=...") and second launches.
//
// The sign-in flow in the system browser comes back through an address of the scheme "tessarka"
// with the host "callback"; the same host with the path "logout" leads to the sign-out route. Such
// an address arrives as the command line of the process the system starts, or, while the program
// runs, through a second process that hands its command line over to this one.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/deep_link.h"

namespace tessarka {

class Shell;

// The in-app route of the first address in `addresses` that yields one, else none:
//   host "callback", path "logout"           -> "/logout"
//   host "callback", any other path          -> "/app/search" + "?" query + "#" fragment
//   path "callback" under another host/none  -> the same search route
// The path is compared without its leading and trailing "/"; host and path are compared as the
// URL parser serializes them (no percent-decoding, no case folding beyond the scheme's).
std::optional<std::string> deep_link_route(const std::vector<std::string>& addresses);

// A deep link delivered while the program runs: the workspace goes to its route (failures are
// dropped); addresses without a route change nothing.
void handle_deep_link(Shell& shell, const std::vector<std::string>& addresses);

// A second launch: its command line goes to the deep-link facility (which calls handle_deep_link
// for a deep link), then the main window is restored, shown and focused, each failure dropped.
void handle_second_instance(Shell& shell, const platform::SecondLaunch& launch);

}  // namespace tessarka
