/*
 * Builds the error texts for a command's keyed arguments and looks an argument up in its body. The
 * bind templates turn the null that lookup_arg gives into a missing-key error or, for an optional
 * argument, into no value.
 */
#include "support/json_bind.h"

#include <fmt/format.h>

#include <string>

namespace tessarka::json {

std::string bind_error(std::string_view command, std::string_view key, std::string_view reason) {
    return fmt::format("invalid args `{}` for command `{}`: {}", key, command, reason);
}

std::string missing_key_reason(std::string_view command, std::string_view key) {
    return fmt::format("command {} missing required key {}", command, key);
}

std::string bytes_payload_reason(std::string_view command, std::string_view key) {
    return fmt::format("command {} expected a value for key {} but the IPC call used a bytes payload",
                       command, key);
}

namespace detail {
Result<const JsonValue*> lookup_arg(std::string_view command, std::string_view key, const ArgsBody& body) {
    // This test must come first: a bytes body holds a null value(), which the next line
    // dereferences.
    if (body.is_bytes()) return Err(bind_error(command, key, bytes_payload_reason(command, key)));
    return body.value()->find(key);
}
}  // namespace detail

}  // namespace tessarka::json
