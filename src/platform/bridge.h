// The command bridge: how a page's call of a named command reaches native code and is answered.
//
// A backend turns every call that a page makes through `window.__TESSARKA__.core.invoke` into a
// `CommandCall` and hands it to `App::handle_call` on the UI thread. The layer then, in order:
//   1. asks the injected `AccessCheck` whether the call is admitted; a refused call is answered
//      "Command {name} not allowed by ACL";
//   2. serves the built-in commands (names beginning with `kBuiltinPrefix`) itself; an unknown
//      built-in is answered "Command {name} not found";
//   3. hands every other call to the injected `CommandHandler` (the program's dispatcher); when it
//      answers false (name not handled) the call is answered "Command {name} not found".
// The calling document's origin is always determined by the backend from what it knows natively,
// never from anything the page sends.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/commands.h"

namespace tessarka::platform {

// The arguments of a call: the JSON text the page sent, or raw bytes (a page passing an
// ArrayBuffer or typed array as the whole argument).
class CommandBody {
  public:
    static CommandBody json(std::string text) { return CommandBody(Json{std::move(text)}); }
    static CommandBody bytes(std::vector<std::uint8_t> data) { return CommandBody(std::move(data)); }
    CommandBody() : v_(Json{"{}"}) {}

    bool is_bytes() const { return v_.index() == 1; }
    // The JSON text; only for a body that is not raw bytes (check is_bytes() first).
    const std::string& json_text() const { return std::get<0>(v_).text; }
    const std::vector<std::uint8_t>& raw() const { return std::get<1>(v_); }

  private:
    struct Json {
        std::string text;
    };
    explicit CommandBody(Json j) : v_(std::move(j)) {}
    explicit CommandBody(std::vector<std::uint8_t> b) : v_(std::move(b)) {}
    std::variant<Json, std::vector<std::uint8_t>> v_;
};

// One answer to a page: on success `value` is JSON text; on failure it is the error's display
// text, which the page receives as a rejected JSON string.
struct Answer {
    bool ok = false;
    std::string value;
    bool operator==(const Answer&) const = default;
};

// The reply channel of one call. Copies share one state: the first resolve/reject wins, later
// answers are ignored (and return false). Usable from any thread. When the last copy is destroyed
// without an answer, the page receives "Command {name} was dropped without an answer", so a call
// never hangs. A default-constructed or moved-from Reply answers nothing.
class Reply {
  public:
    using Sink = std::function<void(Answer)>;  // called exactly once, on the answering thread

    Reply() = default;
    Reply(std::string command, Sink sink);

    bool resolve(std::string json) const;  // `json` must be valid JSON text ("null" for no value)
    bool reject(std::string error_text) const;
    bool answered() const;

  private:
    struct State;
    std::shared_ptr<State> state_;
};

struct CommandCall {
    std::string name;
    CommandBody body;
    std::string webview_label;
    std::string window_label;
    std::string origin;    // serialized origin of the calling document, e.g. "tessarka-app://localhost"
    std::string page_url;  // the calling document's address when known natively, else empty
    Reply reply;

    PageContext page_context() const;
};

// Injected permission check (the command grants of the program): admitted or not.
using AccessCheck = std::function<bool(std::string_view command, std::string_view window_label,
                                       std::string_view webview_label, const PageContext& page)>;

// Injected dispatcher of the program's own commands. Answers true when it knows the name (it then
// answers the call, now or later, through call.reply, which it may copy or move); false otherwise.
using CommandHandler = std::function<bool(CommandCall& call)>;

}  // namespace tessarka::platform
