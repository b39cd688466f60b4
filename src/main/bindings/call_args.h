// What a command binding needs: its keyed arguments taken from the call's body by the binding
// rules, the calling window, and one answer through the call's reply.
//
// A binding is `void x(Shell&, platform::CommandCall&)` (see bindings.h). It binds its
// arguments in table order with TSR_BIND / TSR_BIND_OPTIONAL, stops at the first that fails
// (answering that error), calls the body and answers through one of the helpers below.
//
//     void switch_tab(Shell& shell, platform::CommandCall& call) {
//         CallArgs args(call);
//         TSR_BIND(tab_id, "tabId", json::read_u32);
//         answer(call, tessarka::switch_tab(shell.tabs, shell.app(), calling_window(shell, call), *tab_id));
//     }
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/bridge.h"
#include "platform/window.h"
#include "support/json_bind.h"
#include "support/json_read.h"
#include "support/json_value.h"
#include "support/result.h"

namespace tessarka {

class Shell;

// The arguments body of one call, parsed once, on the first keyed argument that needs it.
// Commands that take only context arguments never parse it (a raw byte body is fine for them).
class CallArgs {
  public:
    explicit CallArgs(const platform::CommandCall& call) : call_(call) {}

    // A required keyed argument read with `reader` (json::read_string, json::read_u32,
    // json::read_u8_array, json::read_string_array, ...). Errors are the full binding texts:
    // "invalid args `key` for command `name`: <reason>".
    template <typename F>
    Result<json::reader_value_t<F>> required(std::string_view key, F&& reader) {
        auto body = args_body(key);
        if (!body.ok()) return Err(std::move(body).error());
        return json::bind_arg(call_.name, key, *body, std::forward<F>(reader));
    }

    // An optional keyed argument: absent or null give no value.
    template <typename F>
    Result<std::optional<json::reader_value_t<F>>> optional(std::string_view key, F&& reader) {
        auto body = args_body(key);
        if (!body.ok()) return Err(std::move(body).error());
        return json::bind_optional_arg(call_.name, key, *body, std::forward<F>(reader));
    }

  private:
    Result<json::ArgsBody> args_body(std::string_view key);

    const platform::CommandCall& call_;
    std::optional<Result<json::JsonValue>> parsed_;
};

// Binds one keyed argument of `args` (a CallArgs of `call`) into `var`, or rejects the call with the
// binding text and returns from the binding. TSR_BIND_OPTIONAL: the same for an optional argument.
#define TSR_BIND(var, key, reader)         \
    auto var = args.required(key, reader); \
    if (!var.ok()) return reject(call, std::move(var).error())
#define TSR_BIND_OPTIONAL(var, key, reader) \
    auto var = args.optional(key, reader);  \
    if (!var.ok()) return reject(call, std::move(var).error())

// The window that holds the calling web view, or nullptr when it is gone.
std::shared_ptr<platform::Window> calling_window(const Shell& shell, const platform::CommandCall& call);

// The call's one answer.
void reject(const platform::CommandCall& call, std::string error_text);
void resolve_json(const platform::CommandCall& call, std::string json);
// null on success, the error text otherwise.
void answer(const platform::CommandCall& call, const Status& status);
// The value's JSON on success, the error text otherwise.
void answer_json(const platform::CommandCall& call, Result<std::string> json);
// The record's JSON on success, the error text otherwise. `to_json` is the record's own encoder,
// found beside the record type (records/answers.h).
template <typename T>
void answer_record(const platform::CommandCall& call, const Result<T>& result) {
    if (!result.ok()) return reject(call, result.error());
    resolve_json(call, to_json(*result));
}

}  // namespace tessarka
