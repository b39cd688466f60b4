/*
 * Holds the table of commands and carries a call from its name to its binding. invoke_handler
 * checks the origin, looks the name up with find_command and passes the match to dispatch_command,
 * which runs the binding in place or moves the call into a task on the runtime. Both ways end in
 * run_binding, which turns an exception into a rejection. The table also describes arguments and
 * answers; dispatch itself uses only the name, the thread choice and the binder.
 */
#include "main/dispatcher.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <exception>
#include <memory>
#include <span>

#include "context/command_grants.h"
#include "main/shell.h"

namespace tessarka {
namespace {

using namespace std::string_view_literals;
using R = CommandRuns;

// The keyed arguments of each command that takes any, in the order its binding reads them.
constexpr ArgSpec kAccountId{"accountId"sv, "string"sv};
// These arrays stand at namespace scope because a CommandSpec holds only a span over its
// arguments: the storage has to outlive the table and each copy of a spec.
constexpr ArgSpec kTabId[] = {{"tabId"sv, "u32"sv}};
constexpr ArgSpec kUrl[] = {{"url"sv, "string"sv}};
constexpr ArgSpec kAccountOnly[] = {kAccountId};
constexpr ArgSpec kFrontendLogArgs[] = {{"level"sv, "string"sv}, {"message"sv, "string"sv}};
constexpr ArgSpec kImageArgs[] = {{"imageBytes"sv, "u8[]"sv}};
// The third initializer sets `optional`; where it is left out, the argument is required.
constexpr ArgSpec kInstallArgs[] = {{"expectedVersion"sv, "string"sv, true}};
constexpr ArgSpec kDroppedArgs[] = {{"paths"sv, "string[]"sv}};
constexpr ArgSpec kItemsArgs[] = {
    kAccountId, {"libraryId"sv, "string"sv}, {"page"sv, "u32"sv}, {"pageSize"sv, "u32"sv}};
constexpr ArgSpec kListingArgs[] = {kAccountId,
                                    {"libraryId"sv, "string"sv},
                                    {"offset"sv, "u32"sv},
                                    {"limit"sv, "u32"sv},
                                    {"sortBy"sv, "string"sv, true},
                                    {"sortOrder"sv, "string"sv, true},
                                    {"keyword"sv, "string"sv, true}};
constexpr ArgSpec kItemDetailArgs[] = {kAccountId, {"itemOrFileId"sv, "string"sv}};
constexpr ArgSpec kDeleteArgs[] = {kAccountId, {"itemOrFileIds"sv, "string[]"sv}};
constexpr ArgSpec kUpsertLibrariesArgs[] = {kAccountId, {"records"sv, "LocalLibraryRecord[]"sv}};
constexpr ArgSpec kUpsertItemsArgs[] = {
    kAccountId, {"records"sv, "LocalItemRecord[]"sv}, {"libraries"sv, "LocalLibraryRecord[]"sv, true}};
constexpr ArgSpec kMirrorScopeArgs[] = {kAccountId,
                                        {"libraryId"sv, "string"sv},
                                        {"records"sv, "LocalItemRecord[]"sv},
                                        {"libraries"sv, "LocalLibraryRecord[]"sv, true},
                                        {"since"sv, "i64"sv, true},
                                        {"complete"sv, "boolean"sv}};
constexpr ArgSpec kCopyFileArgs[] = {kAccountId, {"sourcePath"sv, "string"sv}};
constexpr ArgSpec kOpenPdfArgs[] = {kAccountId, {"itemId"sv, "string"sv}};
constexpr ArgSpec kImportArgs[] = {kAccountId,
                                   {"targetLibraryId"sv, "string"sv},
                                   {"targetLibraryName"sv, "string"sv},
                                   {"zoteroDbPath"sv, "string"sv, true}};

// Ordered by name (bytewise), so that a name is found by binary search.
constexpr std::array<CommandSpec, 29> kCommands{{
    {"check_for_update"sv, R::Task, bindings::check_for_update, {}, "UpdateInfo | null"sv},
    {"close_tab"sv, R::UiThread, bindings::close_tab, kTabId},
    {"close_window"sv, R::UiThread, bindings::close_window},
    {"copy_file_to_managed_store"sv, R::UiThread, bindings::copy_file_to_managed_store, kCopyFileArgs,
     "ManagedFileCopyResult"sv},
    {"copy_image_to_clipboard"sv, R::UiThread, bindings::copy_image_to_clipboard, kImageArgs},
    {"download_and_install_update"sv, R::Task, bindings::download_and_install_update, kInstallArgs},
    {"get_local_bootstrap_status"sv, R::UiThread, bindings::get_local_bootstrap_status, kAccountOnly,
     "LocalBootstrapStatus"sv},
    {"get_local_item_detail"sv, R::UiThread, bindings::get_local_item_detail, kItemDetailArgs,
     "LocalItemDetail"sv},
    {"get_local_items"sv, R::UiThread, bindings::get_local_items, kItemsArgs, "LocalItemsPage"sv},
    {"get_local_libraries"sv, R::UiThread, bindings::get_local_libraries, kAccountOnly,
     "LocalLibraryRecord[]"sv},
    {"get_tabs"sv, R::UiThread, bindings::get_tabs},
    {"get_window_maximized"sv, R::UiThread, bindings::get_window_maximized, {}, "boolean"sv},
    {"import_zotero_sqlite"sv, R::UiThread, bindings::import_zotero_sqlite, kImportArgs,
     "ZoteroImportResult"sv},
    {"init_account_db"sv, R::UiThread, bindings::init_account_db, kAccountOnly, "AccountDbStatus"sv},
    {"list_local_items"sv, R::UiThread, bindings::list_local_items, kListingArgs, "LocalListingPage"sv},
    {"mark_local_items_deleted"sv, R::UiThread, bindings::mark_local_items_deleted, kDeleteArgs},
    {"minimize_window"sv, R::UiThread, bindings::minimize_window},
    {"mirror_local_scope"sv, R::UiThread, bindings::mirror_local_scope, kMirrorScopeArgs, "i64"sv},
    {"open_managed_pdf"sv, R::UiThread, bindings::open_managed_pdf, kOpenPdfArgs, "ManagedPdfLocation"sv},
    {"open_system_url"sv, R::UiThread, bindings::open_system_url, kUrl},
    {"open_tab"sv, R::UiThread, bindings::open_tab, kUrl, "u32"sv},
    {"probe_zotero_availability"sv,
     R::UiThread,
     bindings::probe_zotero_availability,
     {},
     "ZoteroAvailability"sv},
    {"read_dropped_files"sv, R::Task, bindings::read_dropped_files, kDroppedArgs, "DroppedFile[]"sv},
    {"start_window_drag"sv, R::UiThread, bindings::start_window_drag},
    {"switch_tab"sv, R::UiThread, bindings::switch_tab, kTabId},
    {"toggle_window_maximize"sv, R::UiThread, bindings::toggle_window_maximize, {}, "boolean"sv},
    {"upsert_local_items"sv, R::UiThread, bindings::upsert_local_items, kUpsertItemsArgs},
    {"upsert_local_libraries"sv, R::UiThread, bindings::upsert_local_libraries, kUpsertLibrariesArgs},
    {"write_frontend_log"sv, R::UiThread, bindings::write_frontend_log, kFrontendLogArgs},
}};

// The comparison is strict, so a duplicate name fails the build just as a misplaced one does. For
// example, "open_system_url" must precede "open_tab", because 's' sorts before 't' at the first
// difference.
constexpr bool table_is_sorted_by_name() {
    for (std::size_t i = 1; i < kCommands.size(); ++i)
        if (!(kCommands[i - 1].name < kCommands[i].name)) return false;
    return true;
}
static_assert(table_is_sorted_by_name(), "the command table must stay ordered by name");

// Judges the calling web view's label together with its page context. The command's name plays no
// part, so the result is the same for known and unknown names.
bool from_own_origin(const Shell& shell, const platform::CommandCall& call) {
    return shell.context().grants().admits_own_command(call.webview_label, call.page_context());
}

// Rethrows the stored exception to recover its type: a std::exception adds its message, anything
// else gives only "command open_tab failed". `failure` must not be null, which holds for callers
// that pass std::current_exception() from inside a catch block.
std::string exception_text(const std::exception_ptr& failure, std::string_view command) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return fmt::format("command {} failed: {}", command, e.what());
    } catch (...) {
        return fmt::format("command {} failed", command);
    }
}

// Runs a binding; an exception becomes the call's answer (ignored when it was answered already).
void run_binding(const CommandSpec& spec, Shell& shell, platform::CommandCall& call) {
    // The catch belongs here because this function is the shared end of both paths, so a binding
    // that throws on a worker is answered like one on the UI thread.
    try {
        spec.bind(shell, call);
    } catch (...) {
        call.reply.reject(exception_text(std::current_exception(), spec.name));
    }
}

}  // namespace

const CommandSpec* find_command(std::string_view name) noexcept {
    // lower_bound gives the first entry not less than `name`, which may be the end or merely a
    // neighbour, so equality is tested afterwards. "get_tab" lands on "get_tabs", differs from it
    // and yields nullptr. A match points into the constant table and stays valid for the whole
    // run.
    const auto it =
        std::lower_bound(kCommands.begin(), kCommands.end(), name,
                         [](const CommandSpec& spec, std::string_view n) { return spec.name < n; });
    return it != kCommands.end() && it->name == name ? &*it : nullptr;
}

std::span<const CommandSpec> command_table() noexcept {
    return kCommands;
}

bool invoke_handler(Shell& shell, platform::CommandCall& call) {
    if (!from_own_origin(shell, call)) {
        // A refused call has been answered, so the result is true; false would tell the bridge to
        // answer a second time, with "not found".
        call.reply.reject(command_not_allowed_text(call.name));
        return true;
    }
    const CommandSpec* spec = find_command(call.name);
    // The call is left unanswered and intact here, for the bridge to answer.
    if (spec == nullptr) return false;
    // A task command leaves `call` moved from, so nothing after this line may read it.
    dispatch_command(*spec, shell, call);
    return true;
}

void dispatch_command(const CommandSpec& spec, Shell& shell, platform::CommandCall& call) {
    if (spec.runs == CommandRuns::UiThread) return run_binding(spec, shell, call);
    // The whole call goes to the task; nothing of it is read here. The spec is copied, so that a
    // caller's own spec need not outlive the task.
    // A task the runtime drops unrun releases the call, whose reply then answers that it was dropped.
    auto moved = std::make_shared<platform::CommandCall>(std::move(call));
    // `moved` is shared between the task and the catch block, so the reply is still reachable if
    // spawn throws. The shell is captured by reference and must outlive the task. Copying the spec
    // is shallow: its names and argument span still refer to the storage they were built from.
    try {
        shell.app().runtime().spawn([spec, &shell, moved] { run_binding(spec, shell, *moved); });
    } catch (...) {
        // The rejection has to go through `moved`, since the reply left `call` with the move
        // above.
        moved->reply.reject(exception_text(std::current_exception(), spec.name));
    }
}

}  // namespace tessarka
