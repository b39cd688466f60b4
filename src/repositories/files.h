// The repository of the table `item_files`: row mapping and the lookups of item files.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/file_record.h"
#include "support/result.h"
#include "support/sqlite.h"

namespace tessarka::repositories {

// The 18 item-file columns in table order, as every item-file statement selects them.
extern const std::string kFileColumns;

// Maps the current row of a statement whose columns 0 to 17 are the item-file columns in table order.
Result<records::LocalFileRecord> map_file_row(const sqlite::Statement& stmt);

// Steps through every row of a prepared and bound item-file statement: all records or the first error.
Result<std::vector<records::LocalFileRecord>> collect_file_rows(sqlite::Statement& stmt);

// The item files of the given items with one statement (one placeholder per item), grouped by item id
// in ascending order, "primary_pdf" rows first within an item, then the newest `updated_at` first.
// No statement runs for an empty list.
Result<std::vector<records::LocalFileRecord>> list_files_of_items(sqlite::Connection& conn,
                                                                  std::string_view account_id,
                                                                  const std::vector<std::string>& item_ids);

// The item's primary file: a "primary_pdf" row before any other role, then the newest `updated_at`.
Result<std::optional<records::LocalFileRecord>> get_primary_file(sqlite::Connection& conn,
                                                                 std::string_view account_id,
                                                                 std::string_view item_id);

// The account's item file with this id, or nothing.
Result<std::optional<records::LocalFileRecord>> get_file(sqlite::Connection& conn,
                                                         std::string_view account_id,
                                                         std::string_view file_id);

// Writes each file row whole (a new id inserted, a taken one replaced), each as its own
// autocommitted statement with one prepared statement for all: the rows before a failing one
// stay written, and the failing row's error ends the call.
Status upsert_files(sqlite::Connection& conn, const std::vector<records::LocalFileRecord>& files);

}  // namespace tessarka::repositories
