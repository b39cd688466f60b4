// json_bind: keyed arguments of a command call, read with the typed readers of json_read.h.
//
// `bind_arg` and `bind_optional_arg` look the key up in the arguments body of a command call and
// wrap the reader's text as
//     "invalid args `key` for command `command`: <reason>"
// with the reasons "command c missing required key k" (key absent, or the body is not an object)
// and "command c expected a value for key k but the IPC call used a bytes payload".
//
// Dispatcher use:
//     auto tab_id = bind_arg("switch_tab", "tabId", body, read_u32);          // Result<uint32_t>
//     auto path = bind_optional_arg("import_zotero_sqlite", "zoteroDbPath", body, read_string);

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "support/json_read.h"
#include "support/json_value.h"
#include "support/result.h"

namespace tessarka::json {

// The arguments body of a command call: a JSON value or a raw byte body (whose bytes no keyed
// argument can use, so they are not kept here).
class ArgsBody {
  public:
    static ArgsBody json(const JsonValue& body) { return ArgsBody(&body); }
    static ArgsBody bytes() { return ArgsBody(nullptr); }
    bool is_bytes() const noexcept { return body_ == nullptr; }
    const JsonValue* value() const noexcept { return body_; }

  private:
    explicit ArgsBody(const JsonValue* body) : body_(body) {}
    const JsonValue* body_;
};

// "invalid args `<key>` for command `<command>`: <reason>"
std::string bind_error(std::string_view command, std::string_view key, std::string_view reason);
// "command <command> missing required key <key>"
std::string missing_key_reason(std::string_view command, std::string_view key);
// "command <command> expected a value for key <key> but the IPC call used a bytes payload"
std::string bytes_payload_reason(std::string_view command, std::string_view key);

namespace detail {
// Finds the key for binding: the value, or the binding error when the body is raw bytes, or
// nullptr (with no error) when the key is absent or the body is not an object.
Result<const JsonValue*> lookup_arg(std::string_view command, std::string_view key, const ArgsBody& body);
}  // namespace detail

// Binds a required keyed argument with `reader` (a function `Result<T>(const JsonValue&)`).
template <typename F>
Result<reader_value_t<F>> bind_arg(std::string_view command, std::string_view key, const ArgsBody& body,
                                   F&& reader) {
    auto found = detail::lookup_arg(command, key, body);
    if (!found.ok()) return Err(std::move(found).error());
    if (*found == nullptr) return Err(bind_error(command, key, missing_key_reason(command, key)));
    auto r = reader(**found);
    if (!r.ok()) return Err(bind_error(command, key, r.error()));
    return std::move(r).value();
}

// Binds an optional keyed argument: absent, null, or a body that is not an object give no
// value; a raw byte body is still refused.
template <typename F>
Result<std::optional<reader_value_t<F>>> bind_optional_arg(std::string_view command, std::string_view key,
                                                           const ArgsBody& body, F&& reader) {
    auto found = detail::lookup_arg(command, key, body);
    if (!found.ok()) return Err(std::move(found).error());
    auto r = read_optional(*found, reader);
    if (!r.ok()) return Err(bind_error(command, key, r.error()));
    return std::move(r).value();
}

}  // namespace tessarka::json
