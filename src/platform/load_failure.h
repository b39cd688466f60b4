// What a web view shows when the load of its page fails: a page of the program's own instead of
// the engine's error page, for the views that name one (WebViewOptions::failure_page).
//
// The backend sorts the engine's error into a `LoadFailureReason` (or into none: a load the user
// or the program cancelled, or one the program's own policy stopped, is no failure to show) and
// loads the failure page with the failing address, the reason and the engine's own text in its
// query. The failure page itself never gets a failure page of its own.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessarka::platform {

enum class LoadFailureReason {
    ConnectionRefused,  // nothing answers at the address
    NameNotResolved,    // the host name does not resolve
    Tls,                // the server's certificate could not be verified
    TimedOut,
    Offline,  // the network or the host cannot be reached
    Other,    // any other failure of the engine
};

// The reason's name in the failure page's query: "refused", "unresolved", "tls", "timeout",
// "offline", "other".
std::string_view load_failure_reason_code(LoadFailureReason reason);

struct LoadFailure {
    std::string url;  // the address that failed
    LoadFailureReason reason = LoadFailureReason::Other;
    std::string detail;  // the engine's own text
};

// The address of `page` (an address of the own origin, e.g. "shell/load-failed.html") showing
// `failure`: "?url=<url>&reason=<code>&detail=<detail>", each value percent-encoded as a query
// component, the detail cut to a few hundred bytes (at a character boundary). Nothing when the
// failing address is the failure page itself, so that a failure page never loads itself in a loop.
std::optional<std::string> load_failure_page_url(std::string_view page, const LoadFailure& failure);

}  // namespace tessarka::platform
