// Deep links and second launches.
//
// - At start the process's own command line is looked at: when it holds exactly one argument after
//   the program path and that argument is an address of a configured scheme, it is the current deep
//   link (`App::deep_links()`).
// - Single instance: a process started while another instance with the same identifier runs hands
//   its argument list (program path first) and working folder to the running one and ends with
//   status 0 before it creates anything (`App::run` answers 0 without running the set-up hook). The
//   running instance receives them through `AppOptions::on_second_launch`, on the UI thread.
// - `App::hand_over_deep_link(args)` applies the same rule to a second launch's arguments; for a
//   deep link it replaces the current deep links and notifies every `on_deep_link` handler.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tessarka::platform {

struct SecondLaunch {
    std::vector<std::string> args;  // program path first
    std::string working_dir;
    bool operator==(const SecondLaunch&) const = default;
};

using SecondLaunchHandler = std::function<void(const SecondLaunch&)>;
using DeepLinkHandler = std::function<void(const std::vector<std::string>& urls)>;

// The deep link that an argument list (program path first) carries, if any: exactly one argument
// after the program path whose scheme (ASCII case-insensitive) is one of `schemes`.
std::vector<std::string> deep_links_in(const std::vector<std::string>& args,
                                       const std::vector<std::string>& schemes);

}  // namespace tessarka::platform
