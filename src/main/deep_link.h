// Deep links of the scheme "tessarka" and second launches.
//
//   tessarka://callback?code=abc#top  ->  "/app/search?code=abc#top"
//   tessarka://callback/logout        ->  "/logout"
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/deep_link.h"

namespace tessarka {

class Shell;

// The route of the first address of the list that yields one, or none.
std::optional<std::string> deep_link_route(const std::vector<std::string>& urls);

// A deep link delivered while the program runs: sends the workspace to its route.
void handle_deep_link(Shell& shell, const std::vector<std::string>& urls);

// A second launch: its arguments go to the deep-link facility, and the main window comes to the
// front.
void handle_second_instance(Shell& shell, const platform::SecondLaunch& launch);

}  // namespace tessarka
