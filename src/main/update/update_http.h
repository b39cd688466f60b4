// HTTP(S) GET for the updater, on libcurl: the feed request and the package download.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "support/result.h"

namespace tessarka {

struct HttpGetOptions {
    std::string accept;  // Accept header
    std::string user_agent;
    std::string ca_file;     // trust this file instead of the system store (tests)
    bool https_only = true;  // refuse http:// (also on redirects)
    std::chrono::seconds connect_timeout{30};
    std::chrono::seconds total_timeout{0};   // 0: no limit on the whole transfer
    std::chrono::seconds stall_timeout{60};  // give up when nothing arrives for this long
    std::string what = "request";            // names the request in error texts
};

// Called for every piece of a 2xx answer's body with the length the answer announced (none
// when it announced no usable length). Answer false to stop the transfer.
using HttpBodySink = std::function<bool(std::string_view piece, std::optional<std::uint64_t> content_length)>;

// One GET, following up to five redirects. An answer outside 200-299 is an error naming its
// status; its body is not passed on.
Status http_get(const std::string& url, const HttpGetOptions& options, const HttpBodySink& sink);

}  // namespace tessarka
