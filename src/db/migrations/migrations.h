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
inline constexpr std::int32_t kLatestSchemaVersion = 2;

// The script of schema version 1: six tables and nine indexes, each created only when absent.
extern const std::string_view kSchemaV1;

// The script of schema version 2: the table `item_scopes` (which scopes list each item, many to
// many, with copies of the columns the listing reads), its index by item, the trigger that keeps
// the copies current, every item of version 1 in the scope of its library id, and the earlier
// build's listing indexes on `items` dropped.
extern const std::string_view kSchemaV2;

// Indexes that no schema version lists, kept only for speed. They leave the schema version alone,
// so a database of an earlier build gets them at its next initialisation.
//   idx_item_scopes_updated, _title, _year, _added: a scope's listing in each of its orders (the
//   store's own, most recently updated first, and the library table's sortable columns), after
//   the deleted mark, read forwards or backwards; each ends with the item id (the order's last key)
//   and the origin (which the shadow rule reads), so that a page reads its ids in order from the
//   index alone (a deep page skips index entries, not rows), and the scope's count walks one of
//   them.
//   idx_item_scopes_mirror: a scope's member rows of service items by their write stamp, so that
//   the end of a scope's mirror finds the rows it did not write without walking the items only
//   this machine knows.
//   idx_items_deleted: the account's deleted items, which a Zotero import leaves in the Trash.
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
