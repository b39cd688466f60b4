// The library-store commands as the dispatcher serves them: init_account_db,
// get_local_bootstrap_status, get_local_libraries, get_local_items, get_local_item_detail,
// upsert_local_libraries, upsert_local_items, mark_local_items_deleted, copy_file_to_managed_store
// and open_managed_pdf.
//
// Each binding takes the application data folder from the application (never from the arguments
// body: a key `app` there means nothing), binds the command's keyed arguments in order, stops at the
// first that cannot be bound with "invalid args `key` for command `name`: <reason>", runs the body
// and answers with the body's record as JSON, with null for a body that answers nothing, or with
// the body's error text unchanged. Text arguments reach the bodies exactly as sent. A record array
// is refused as a whole at its first element that does not decode, with that element's text.
// Everything runs to its end on the calling (UI) thread.
#pragma once

#include <optional>
#include <string_view>

#include "db/account_db.h"
#include "platform/app.h"
#include "platform/bridge.h"

namespace tessarka {

// True for the names of the ten commands above.
bool is_library_command(std::string_view name);

// The answer of one library command for an arguments body, with the application data folder as the
// platform resolved it; nothing when `name` is not one of the ten.
std::optional<platform::Answer> run_library_command(std::string_view name, const platform::CommandBody& body,
                                                    const db::AppDataDir& app_data_dir);

// The dispatcher's entry: answers `call` through its reply and returns true when its name is one of
// the ten; returns false (answering nothing) otherwise.
bool serve_library_command(const platform::App& app, platform::CommandCall& call);

}  // namespace tessarka
