// Display text of an operating-system error: the system's message and " (os error N)".
#pragma once

#include <string>
#include <system_error>

namespace tessarka::platform {

inline std::string os_error_text(int code) {
    return std::system_category().message(code) + " (os error " + std::to_string(code) + ")";
}

}  // namespace tessarka::platform
