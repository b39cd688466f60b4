#include "db/account_db.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include "db/migrations/migrations.h"
#include "repositories/meta.h"
#include "support/fs.h"
#include "support/time.h"
#include "support/unicode.h"
#include "support/utf8.h"

namespace tessarka::db {

namespace fs = std::filesystem;

namespace {

bool is_plain_folder_name(std::string_view id) {
    if (id == "." || id == "..") return false;
    for (const char ch : id) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == '/' || c == '\\' || c == ':') return false;
    }
    return true;
}

// The settings every account connection carries, applied right after opening.
Result<sqlite::Connection> open_configured(const fs::path& path, sqlite::OpenMode mode) {
    auto conn = sqlite::Connection::open(path.string(), mode);
    TSR_TRY(conn);
    TSR_TRY(conn->set_busy_timeout(kBusyTimeoutMs));
    conn->set_limit(SQLITE_LIMIT_VARIABLE_NUMBER, kMaxVariableNumber);
    TSR_TRY(apply_db_pragmas(*conn));
    return conn;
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

Result<sqlite::Connection> open_account_db(const AppDataDir& app_data_dir, std::string_view account_id) {
    auto path = account_db_path(app_data_dir, account_id);
    TSR_TRY(path);
    struct stat st {};
    if (::stat(path->c_str(), &st) != 0) return Err("account database is not initialized");
    return open_configured(*path, sqlite::OpenMode::ReadWrite);
}

Result<records::AccountDbStatus> init_account_db(const AppDataDir& app_data_dir,
                                                 std::string_view account_id) {
    auto dir = account_dir(app_data_dir, account_id);
    TSR_TRY(dir);
    const fs::path db_dir = *dir / "db";
    const fs::path db_file = db_dir / "tessarka.db";
    const fs::path files_dir = *dir / "files";
    const fs::path tmp_dir = *dir / "tmp";
    TSR_TRY(create_dir_all(db_dir));
    TSR_TRY(create_dir_all(files_dir));
    TSR_TRY(create_dir_all(tmp_dir));

    auto conn = open_configured(db_file, sqlite::OpenMode::ReadWriteCreate);
    TSR_TRY(conn);
    TSR_TRY(run_migrations(*conn));
    TSR_TRY(ensure_speed_indexes(*conn));
    const std::string initialized_at = utc_now_rfc3339();
    auto version = read_schema_version(*conn);
    TSR_TRY(version);
    TSR_TRY(repositories::set_meta_value(*conn, "db_schema_version", std::to_string(*version)));
    TSR_TRY(repositories::set_meta_value(*conn, "db_initialized_at", initialized_at));
    auto schema_version = read_schema_version(*conn);
    TSR_TRY(schema_version);

    records::AccountDbStatus status;
    status.account_id = std::string(account_id);
    status.db_path = path_text(db_file);
    status.files_dir = path_text(files_dir);
    status.initialized = true;
    status.schema_version = *schema_version;
    return status;
}

}  // namespace tessarka::db
