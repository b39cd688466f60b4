/*
 * Parses a call's JSON body at most once and sends its result back through the reply. CallArgs
 * keeps the parse outcome, failure included, so each later key reads the same value or meets the
 * same error, worded with its own name.
 */
#include "main/bindings/call_args.h"

#include "main/shell.h"

namespace tessarka {

Result<json::ArgsBody> CallArgs::args_body(std::string_view key) {
    // A byte body is passed on as such, before json_text() is asked for.
    if (call_.body.is_bytes()) return json::ArgsBody::bytes();
    if (!parsed_) parsed_.emplace(json::parse_json(call_.body.json_text()));
    // The bridge hands over what the page serialised, so this is valid JSON in practice.
    if (!parsed_->ok()) return Err(json::bind_error(call_.name, key, parsed_->error()));
    return json::ArgsBody::json(parsed_->value());
}

std::shared_ptr<platform::Window> calling_window(const Shell& shell, const platform::CommandCall& call) {
    return shell.app().window(call.window_label);
}

void reject(const platform::CommandCall& call, std::string error_text) {
    call.reply.reject(std::move(error_text));
}

void resolve_json(const platform::CommandCall& call, std::string json) {
    call.reply.resolve(std::move(json));
}

void answer(const platform::CommandCall& call, const Status& status) {
    // The text "null" is itself JSON, so the page receives a null value.
    if (status.ok()) return resolve_json(call, "null");
    reject(call, status.error());
}

void answer_json(const platform::CommandCall& call, Result<std::string> json) {
    if (json.ok()) return resolve_json(call, std::move(json).value());
    reject(call, std::move(json).error());
}

}  // namespace tessarka
