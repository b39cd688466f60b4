/*
 * Prepares an account for use in one fixed sequence: folders, database, two meta values, leftover
 * copies, status. The first failing step ends the run with its error. Nothing here undoes the
 * steps before it, so a later call goes through all of them again.
 */
#include "services/library/account_init.h"

#include <filesystem>
#include <string>

#include "db/migrations/migrations.h"
#include "repositories/meta.h"
#include "services/file_store/stale_temp_files.h"
#include "support/fs.h"
#include "support/time.h"

namespace tessarka::library {

namespace fs = std::filesystem;

Result<records::AccountDbStatus> init_account_db(const db::AppDataDir& app_data_dir,
                                                 std::string_view account_id) {
    auto dir = db::account_dir(app_data_dir, account_id);
    TSR_TRY(dir);
    const fs::path db_dir = *dir / "db";
    const fs::path db_file = db_dir / "tessarka.db";
    const fs::path files_dir = *dir / "files";
    const fs::path tmp_dir = *dir / "tmp";
    // SQLite can create the missing database file but not the folder that holds it, so the folders
    // come first.
    TSR_TRY(create_dir_all(db_dir));
    TSR_TRY(create_dir_all(files_dir));
    TSR_TRY(create_dir_all(tmp_dir));

    auto conn = db::open_db_file(db_file, sqlite::OpenMode::ReadWriteCreate);
    TSR_TRY(conn);
    TSR_TRY(db::run_migrations(*conn));
    TSR_TRY(db::ensure_speed_indexes(*conn));
    const std::string initialized_at = utc_now_rfc3339();
    // Read after the migrations, so db_schema_version records the version they left behind.
    auto version = db::read_schema_version(*conn);
    TSR_TRY(version);
    TSR_TRY(repositories::set_meta_value(*conn, "db_schema_version", std::to_string(*version)));
    TSR_TRY(repositories::set_meta_value(*conn, "db_initialized_at", initialized_at));
    auto schema_version = db::read_schema_version(*conn);
    TSR_TRY(schema_version);

    // The count is dropped, so leftovers that cannot be removed do not fail the call.
    file_store::remove_stale_temp_files(files_dir);

    records::AccountDbStatus status;
    status.account_id = std::string(account_id);
    status.db_path = db::path_text(db_file);
    status.files_dir = db::path_text(files_dir);
    status.initialized = true;
    status.schema_version = *schema_version;
    return status;
}

}  // namespace tessarka::library
