// The command dispatcher: every program command a page calls arrives here (on the UI thread),
// after the bridge's permission check.
//
//   1. A call from a page outside the own origin (the embedded files; in a development build also
//      the loopback development server) is refused with "Command {name} not allowed by ACL",
//      whatever its name, before the name is looked at.
//   2. The name is matched exactly against the 29 commands (a binary search of the table ordered
//      by name; nothing is allocated). Another name answers false: the bridge then
//      answers "Command {name} not found".
//   3. A UI-thread command is bound and run inside the call. A task command (check_for_update,
//      download_and_install_update, read_dropped_files) is moved whole to a worker thread of the
//      async runtime before any argument is read, and answers from there.
// Every call is answered exactly once: an exception thrown while binding, in the body or in the
// task becomes an error answer.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "main/bindings/bindings.h"
#include "platform/bridge.h"

namespace tessarka {

class Shell;

enum class CommandRuns { UiThread, Task };

// One keyed argument of a command, as its binding reads it (in this order) and the pages send it.
// `type` names what the binding's reader takes: "string", "u32", "u8[]" (integers 0 to 255),
// "string[]", or a record array such as "LocalItemRecord[]". An optional argument may be absent
// or null.
struct ArgSpec {
    std::string_view key;
    std::string_view type;
    bool optional = false;
};

struct CommandSpec {
    std::string_view name;
    CommandRuns runs;
    bindings::Binder bind;
    std::span<const ArgSpec> args = {};
    // What a successful call answers: "null", "boolean", "u32", a record name, "R[]" for an array
    // of records, "R | null" when there may be none.
    std::string_view answer = "null";
};

// The command of that exact name, or nullptr.
const CommandSpec* find_command(std::string_view name) noexcept;

// The 29 commands.
std::span<const CommandSpec> command_table() noexcept;

// The dispatcher; answers whether the name is served (see above).
bool invoke_handler(Shell& shell, platform::CommandCall& call);

// Serves one matched command (step 3 above): runs it here or moves it to a worker thread, and
// turns an exception into the call's error answer.
void dispatch_command(const CommandSpec& spec, Shell& shell, platform::CommandCall& call);

}  // namespace tessarka
