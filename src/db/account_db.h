// The account folder and the opening of an account's database (its initialisation, which creates
// and migrates it, is services/library/account_init.h).
//
// Each account has its own folder `accounts/<account id>` under the application data folder, holding
// `db/tessarka.db`, the managed PDF files in `files` and an empty `tmp`. The application data folder
// is resolved by the platform layer and handed in as a Result, so that its failure ("unknown path")
// is answered only after the account id has been checked.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "support/result.h"
#include "support/sqlite.h"

namespace tessarka::db {

using AppDataDir = Result<std::filesystem::path>;

// How long a statement retries against a lock held by another connection.
inline constexpr int kBusyTimeoutMs = 5000;
// The parameter limit every account connection works with, whatever SQLite's build allows.
inline constexpr int kMaxVariableNumber = 32766;

inline constexpr std::string_view kDbPragmas =
    "PRAGMA journal_mode = WAL; PRAGMA foreign_keys = ON; PRAGMA synchronous = NORMAL; PRAGMA temp_store = "
    "MEMORY;";

// The account folder: the id trimmed of Unicode white space must be one plain folder name.
// "accountId is required" when nothing is left; "invalid accountId" for a separator, a colon, a
// control character, "." or "..". Creates nothing.
Result<std::filesystem::path> account_dir(const AppDataDir& app_data_dir, std::string_view account_id);

// `account_dir`/db/tessarka.db.
Result<std::filesystem::path> account_db_path(const AppDataDir& app_data_dir, std::string_view account_id);

// Runs the connection settings batch on a newly opened connection.
Status apply_db_pragmas(sqlite::Connection& conn);

// A connection to the database file at `path` opened with `mode`, busy timeout, parameter limit and
// settings applied.
Result<sqlite::Connection> open_db_file(const std::filesystem::path& path, sqlite::OpenMode mode);

// A new connection to the account's existing database: read-write, never created here ("account
// database is not initialized" when nothing is at its path), busy timeout and settings applied.
Result<sqlite::Connection> open_account_db(const AppDataDir& app_data_dir, std::string_view account_id);

// A path as display text (bad UTF-8 replaced by U+FFFD).
std::string path_text(const std::filesystem::path& path);

}  // namespace tessarka::db
