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

// The stored schema version (`PRAGMA user_version`) as a 32-bit signed integer.
Result<std::int32_t> read_schema_version(sqlite::Connection& conn);

// Brings the database to the latest version. A database at that version or above is left alone; a
// negative version cannot be migrated ("unsupported schema version: " and the next version).
// The caller holds no transaction open on `conn`.
Status run_migrations(sqlite::Connection& conn);

}  // namespace tessarka::db
