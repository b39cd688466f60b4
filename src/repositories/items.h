// The repository of the table `items`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/item_record.h"
#include "support/result.h"
#include "support/sqlite.h"

namespace tessarka::repositories {

// The 21 item columns in table order, as every whole-row item statement selects them.
extern const std::string kItemColumns;

// Maps the current row of a statement whose columns 0 to 20 are the item columns in table order.
Result<records::LocalItemRecord> map_item_row(const sqlite::Statement& stmt);

// Steps through every row of a prepared and bound item statement: all records in result order, or
// the first error. The statement is reset before returning.
Result<std::vector<records::LocalItemRecord>> collect_item_rows(sqlite::Statement& stmt);

// The text of `list_item_page`'s statement (its query plan is checked by the tests).
std::string item_page_sql();

// One page of the live items that a scope lists (its member rows), most recently updated first.
// Page 0 counts as page 1 and a page size of 0 as 1; an offset beyond the signed 64-bit range is
// clamped (an empty page).
Result<std::vector<records::LocalItemRecord>> list_item_page(sqlite::Connection& conn,
                                                             std::string_view account_id,
                                                             std::string_view library_id, std::uint32_t page,
                                                             std::uint32_t page_size);

// Writes the records in one transaction; a record of another account, a library that does not
// exist ("FOREIGN KEY constraint failed") or any other failure leaves the table as it was.
Status upsert_items(sqlite::Connection& conn, std::string_view account_id,
                    const std::vector<records::LocalItemRecord>& records);

// The same writes inside the caller's open transaction, which commits them or, after a failure,
// rolls them back.
//
// An item is in every scope that a write named it under: each record also makes its item a member
// of the scope of its `libraryId` (repositories/scopes.h) and takes it out of none. The item's
// `library_id` column keeps the scope of its latest write. The member rows take the store's
// current write stamp, or the one given.
Status write_items(sqlite::Connection& conn, std::string_view account_id,
                   const std::vector<records::LocalItemRecord>& records);
Status write_items(sqlite::Connection& conn, std::string_view account_id,
                   const std::vector<records::LocalItemRecord>& records, std::int64_t stamp);

// The ids of the account's items that are marked deleted (the user's Trash), in id order.
Result<std::vector<std::string>> deleted_item_ids(sqlite::Connection& conn, std::string_view account_id);

// The account's item with this id (deleted items included), or nothing.
Result<std::optional<records::LocalItemRecord>> get_item(sqlite::Connection& conn,
                                                         std::string_view account_id,
                                                         std::string_view item_id);

}  // namespace tessarka::repositories
