// Body of the open_system_url command: hands a web address to the system's default handler.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "support/result.h"

namespace tessarka {

// Opens an address with the system's default handler (the platform's opener).
using UrlOpener = std::function<Status(const std::string& url)>;

// Trims white space, admits only addresses that begin with "http://" or "https://" (exact case)
// and passes the trimmed address to `open`. Refused: "Only http(s) URLs are supported".
Status open_system_url(std::string_view url, const UrlOpener& open);

}  // namespace tessarka
