// The address key of a tab: the form under which two tab addresses count as the same.
//
// `open_tab` reuses a tab whose stored address has the same key as the requested one. App routes
// ("/app/search?q=1", "app/search") and the loopback development server's addresses of the same
// routes ("http://127.0.0.1:9090/app/search?q=1") share a key; other absolute addresses are keyed
// by their standard serialization. Fragments never count. The key is only compared, never shown
// or loaded.
#pragma once

#include <string>
#include <string_view>

#include "support/result.h"

namespace tessarka {

// The key of `address` after trimming its Unicode white space, or "Empty URL", or
// "Invalid URL: <reason>" for an "http://"/"https://" address the URL parser refuses.
Result<std::string> parse_url(std::string_view address);

}  // namespace tessarka
