/*
 * Checks event names byte by byte; an empty name fails, and so does one with a space or dot.
 */
#include "platform/events.h"

#include <cctype>

namespace tessarka::platform {

bool is_valid_event_name(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '-' && c != '/' && c != ':' && c != '_') return false;
    }
    return true;
}

}  // namespace tessarka::platform
