// The schema of an account database and the migration that brings a database to it.
//
// The version lives in SQLite's `user_version` header value (0 in a new file). Each version above 0
// has one step, run in a transaction of its own together with the new `user_version`.
#pragma once

#include <cstdint>
#include <string_view>

#include "support/result.h"
#include "support/sqlite.h"

namespace tessarka::db {

// The newest schema version this program knows.
inline constexpr std::int32_t kLatestSchemaVersion = 1;

// The script of schema version 1: six tables and nine indexes, each created only when absent.
extern const std::string_view kSchemaV1;

// Indexes that no schema version lists, kept only for speed. They leave the schema version alone,
// so a database of an earlier build gets them at its next initialisation and an earlier build still
// opens a database that has them.
//   idx_items_account_library_page: the library page's filter and sort order, so that the page
//   reads its rows in order and the library's count walks one index range (without it SQLite
//   sorts the whole library on every page).
//   idx_items_listing_server: the listing's test of a library's items by server id (then deleted
//   mark and origin): whether a service copy has a live shadow, and whether any item is only on
//   this machine.
//   idx_items_listing_title, _year, _added: the listing's orders by the library table's sortable
//   columns (live items only), read forwards or backwards, so that a sorted page reads its rows
//   in order instead of sorting the library.
//   idx_items_listing_text: every column that the listing's count and a keyword's matches read
//   (the entry test, the title and the authors, the sort keys), so that counting and searching a
//   library walks this index instead of the item rows with their stored texts.
extern const std::string_view kSpeedIndexes;

// Creates the speed indexes that are missing, on a database at exactly the latest version (a newer
// schema is left to the build that made it). Called after `run_migrations`.
Status ensure_speed_indexes(sqlite::Connection& conn);

// The stored schema version (`PRAGMA user_version`) as a 32-bit signed integer.
Result<std::int32_t> read_schema_version(sqlite::Connection& conn);

// Brings the database to the latest version. A database at that version or above is left alone; a
// negative version cannot be migrated ("unsupported schema version: " and the next version).
// The caller holds no transaction open on `conn`.
Status run_migrations(sqlite::Connection& conn);

}  // namespace tessarka::db
