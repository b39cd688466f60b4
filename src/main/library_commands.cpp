/*
 * Looks a command name up in a constant table and calls the binding stored beside it, which turns
 * the arguments body into one call of a database, library or file-store function. Each binding
 * reads its arguments first and calls that function only when all of them were read, so a bad
 * argument leaves the store untouched. The Result or Status that comes back passes through
 * answer_of, which makes it an Answer holding either JSON or error text. serve_library_command
 * then settles the page's call from that Answer. Nothing is remembered between commands.
 */
#include "main/library_commands.h"

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "records/answers.h"
#include "records/item_record.h"
#include "records/library_record.h"
#include "services/file_store/managed_pdf_store.h"
#include "services/library/bootstrap.h"
#include "services/library/item_detail.h"
#include "services/library/items_page.h"
#include "services/library/soft_delete.h"
#include "services/library/upserts.h"
#include "support/json_args.h"

namespace tessarka {

namespace {

using json::ArgsBody;
using json::bind_arg;
using platform::Answer;

// The text must already be JSON, since it goes to the reply as it stands; failed, by contrast,
// takes plain error text that is not JSON-encoded.
Answer ok_json(std::string text) { return Answer{true, std::move(text)}; }
Answer failed(std::string text) { return Answer{false, std::move(text)}; }

// The overload of records::to_json is chosen by T, so a command answering a new record type needs
// one that is visible here. The error is tested first because the value is read only from a
// successful result.
template <typename T>
Answer answer_of(Result<T> result) {
    if (!result.ok()) return failed(std::move(result).error());
    return ok_json(records::to_json(*result));
}

// Serves functions that have no record to return. Success is the JSON literal null, not empty
// text, which would not parse as JSON.
Answer answer_of(Status status) {
    if (!status.ok()) return failed(std::move(status).error());
    return ok_json("null");
}

// The binding of one command: the arguments body (a parsed JSON value or raw bytes) and the
// application data folder in, the answer out.
using Binding = Answer (*)(std::string_view name, const ArgsBody& body, const db::AppDataDir& dir);

// Binds one keyed argument or leaves the binding with its error.
#define TSR_BIND(var, key, reader)                                 \
    auto var = bind_arg(name, key, body, reader);                  \
    if (!var.ok()) return failed(std::move(var).error())

// TSR_BIND declares a variable and may return from the enclosing function, so it has to stand as a
// statement directly in the binding's body. It also uses the parameters `name` and `body` by those
// names; renaming them in a binding breaks the macro.
Answer bind_init_account_db(std::string_view name, const ArgsBody& body, const db::AppDataDir& dir) {
    TSR_BIND(account_id, "accountId", json::read_string);
    return answer_of(db::init_account_db(dir, *account_id));
}

Answer bind_get_local_bootstrap_status(std::string_view name, const ArgsBody& body, const db::AppDataDir& dir) {
    TSR_BIND(account_id, "accountId", json::read_string);
    return answer_of(library::get_local_bootstrap_status(dir, *account_id));
}

Answer bind_get_local_libraries(std::string_view name, const ArgsBody& body, const db::AppDataDir& dir) {
    TSR_BIND(account_id, "accountId", json::read_string);
    return answer_of(library::get_local_libraries(dir, *account_id));
}

// The order of the TSR_BIND lines decides which error is reported: a body lacking both "page" and
// "pageSize" is answered with the error for "page". Both numbers are passed on as read.
Answer bind_get_local_items(std::string_view name, const ArgsBody& body, const db::AppDataDir& dir) {
    TSR_BIND(account_id, "accountId", json::read_string);
    TSR_BIND(library_id, "libraryId", json::read_string);
    TSR_BIND(page, "page", json::read_u32);
    TSR_BIND(page_size, "pageSize", json::read_u32);
    return answer_of(library::get_local_items(dir, *account_id, *library_id, *page, *page_size));
}

Answer bind_get_local_item_detail(std::string_view name, const ArgsBody& body, const db::AppDataDir& dir) {
    TSR_BIND(account_id, "accountId", json::read_string);
    TSR_BIND(item_or_file_id, "itemOrFileId", json::read_string);
    return answer_of(library::get_local_item_detail(dir, *account_id, *item_or_file_id));
}

// The whole array is decoded before the upsert is called, so one bad element means that no record
// of the batch reaches it.
Answer bind_upsert_local_libraries(std::string_view name, const ArgsBody& body, const db::AppDataDir& dir) {
    TSR_BIND(account_id, "accountId", json::read_string);
    TSR_BIND(records, "records", records::read_library_records);
    return answer_of(library::upsert_local_libraries(dir, *account_id, *records));
}

Answer bind_upsert_local_items(std::string_view name, const ArgsBody& body, const db::AppDataDir& dir) {
    TSR_BIND(account_id, "accountId", json::read_string);
    TSR_BIND(records, "records", records::read_item_records);
    return answer_of(library::upsert_local_items(dir, *account_id, *records));
}

Answer bind_mark_local_items_deleted(std::string_view name, const ArgsBody& body, const db::AppDataDir& dir) {
    TSR_BIND(account_id, "accountId", json::read_string);
    TSR_BIND(ids, "itemOrFileIds", json::read_string_array);
    return answer_of(library::mark_local_items_deleted(dir, *account_id, *ids));
}

Answer bind_copy_file_to_managed_store(std::string_view name, const ArgsBody& body, const db::AppDataDir& dir) {
    TSR_BIND(account_id, "accountId", json::read_string);
    TSR_BIND(source_path, "sourcePath", json::read_string);
    return answer_of(file_store::copy_file_to_managed_store(dir, *account_id, *source_path));
}

Answer bind_open_managed_pdf(std::string_view name, const ArgsBody& body, const db::AppDataDir& dir) {
    TSR_BIND(account_id, "accountId", json::read_string);
    TSR_BIND(item_id, "itemId", json::read_string);
    return answer_of(file_store::open_managed_pdf(dir, *account_id, *item_id));
}

#undef TSR_BIND

// The name views a string literal and the binding is a plain function pointer, which lets the
// table be constexpr and its entries stay valid for the whole run.
struct Entry {
    std::string_view name;
    Binding binding;
};

// The size is written out: an eleventh row does not compile until it is raised. Raising it without
// adding a row leaves an entry with an empty name and a null binding, which an empty command name
// would match.
constexpr std::array<Entry, 10> kBindings{{
    {"init_account_db", bind_init_account_db},
    {"get_local_bootstrap_status", bind_get_local_bootstrap_status},
    {"get_local_libraries", bind_get_local_libraries},
    {"get_local_items", bind_get_local_items},
    {"get_local_item_detail", bind_get_local_item_detail},
    {"upsert_local_libraries", bind_upsert_local_libraries},
    {"upsert_local_items", bind_upsert_local_items},
    {"mark_local_items_deleted", bind_mark_local_items_deleted},
    {"copy_file_to_managed_store", bind_copy_file_to_managed_store},
    {"open_managed_pdf", bind_open_managed_pdf},
}};

// Names match exactly, including case. The pointer leads into the static table, so callers may
// keep it.
const Entry* find_entry(std::string_view name) {
    for (const auto& entry : kBindings) {
        if (entry.name == name) return &entry;
    }
    return nullptr;
}

}  // namespace

bool is_library_command(std::string_view name) { return find_entry(name) != nullptr; }

std::optional<Answer> run_library_command(std::string_view name, const platform::CommandBody& body,
                                          const db::AppDataDir& app_data_dir) {
    const Entry* entry = find_entry(name);
    if (entry == nullptr) return std::nullopt;
    // Raw bytes hold no keys, so JSON parsing is skipped and the binding meets the bytes marker at
    // its first argument, which is "accountId" in every binding of the table.
    if (body.is_bytes()) return entry->binding(entry->name, ArgsBody::bytes(), app_data_dir);
    auto parsed = json::parse_json(body.json_text());
    // The bridge hands over the JSON the page's call produced, so this does not happen; should it,
    // the body counts as one without the keys, like any body that is not an object.
    const json::JsonValue value = parsed.ok() ? std::move(parsed).value() : json::JsonValue();
    return entry->binding(entry->name, ArgsBody::json(value), app_data_dir);
}

bool serve_library_command(const platform::App& app, platform::CommandCall& call) {
    // Returning before the reply is touched leaves the call open for another handler.
    if (!is_library_command(call.name)) return false;
    // The optional can be dereferenced unchecked below because is_library_command has just found
    // the same name in the same constant table.
    auto answer = run_library_command(call.name, call.body, app.app_data_dir());
    if (answer->ok) {
        call.reply.resolve(std::move(answer->value));
    } else {
        call.reply.reject(std::move(answer->value));
    }
    return true;
}

}  // namespace tessarka
