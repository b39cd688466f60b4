/*
 * Maps an account id to its folder and database path, and opens connections with the same settings
 * each time. The id is trimmed and checked before it becomes part of a path, and each later step
 * passes an earlier failure on unchanged. Opening an account's database adds an existence test in
 * front of the general opening routine.
 */
#include "db/account_db.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include "support/unicode.h"
#include "support/utf8.h"

namespace tessarka::db {

namespace fs = std::filesystem;

namespace {

bool is_plain_folder_name(std::string_view id) {
    if (id == "." || id == "..") return false;
    for (const char ch : id) {
        // Where char is signed, the bytes of non-ASCII UTF-8 are negative and would count as
        // control characters without this cast.
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == '/' || c == '\\' || c == ':') return false;
    }
    return true;
}

}  // namespace

std::string path_text(const fs::path& path) {
    return utf8::lossy(path.native());
}

Result<fs::path> account_dir(const AppDataDir& app_data_dir, std::string_view account_id) {
    const std::string_view trimmed = trim_white_space(account_id);
    if (trimmed.empty()) return Err("accountId is required");
    if (!is_plain_folder_name(trimmed)) return Err("invalid accountId");
    if (!app_data_dir.ok()) return Err(app_data_dir.error());
    return *app_data_dir / "accounts" / fs::path(std::string(trimmed));
}

Result<fs::path> account_db_path(const AppDataDir& app_data_dir, std::string_view account_id) {
    auto dir = account_dir(app_data_dir, account_id);
    TSR_TRY(dir);
    return *dir / "db" / "tessarka.db";
}

Status apply_db_pragmas(sqlite::Connection& conn) {
    return conn.execute_batch(kDbPragmas);
}

Result<sqlite::Connection> open_db_file(const fs::path& path, sqlite::OpenMode mode) {
    auto conn = sqlite::Connection::open(path.string(), mode);
    TSR_TRY(conn);
    // Set before the settings batch, so that its statements also run with the busy timeout in
    // place.
    TSR_TRY(conn->set_busy_timeout(kBusyTimeoutMs));
    conn->set_limit(SQLITE_LIMIT_VARIABLE_NUMBER, kMaxVariableNumber);
    TSR_TRY(apply_db_pragmas(*conn));
    return conn;
}

Result<sqlite::Connection> open_account_db(const AppDataDir& app_data_dir, std::string_view account_id) {
    auto path = account_db_path(app_data_dir, account_id);
    TSR_TRY(path);
    struct stat st {};
    if (::stat(path->c_str(), &st) != 0) return Err("account database is not initialized");
    return open_db_file(*path, sqlite::OpenMode::ReadWrite);
}

}  // namespace tessarka::db
