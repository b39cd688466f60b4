// Importing the user's Zotero library into one library of an account's local store.
//
// import_zotero_database does the whole job in one synchronous call: it finds the Zotero database,
// opens the account database and (read-only) the Zotero file, reads every regular item of the
// personal library with its creators and stored PDFs into memory, and then writes the target
// library record, one item record per item with a title (all in one transaction), a managed copy of
// each such item's first PDF with its item-file row, the account's `initial_sync_completed` flag
// and one row of `zotero_import_jobs`. Every step writes a "[zotero-import] " line; a failing step
// ends the job with the text the page shows (zotero_error_message).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/account_db.h"
#include "records/answers.h"
#include "services/zotero_import/availability.h"
#include "services/zotero_import/log.h"
#include "support/result.h"
#include "support/sqlite.h"

namespace tessarka::zotero {

using ZoteroImportResult = records::ZoteroImportResult;

// The texts the page shows for the two failures a user can act on.
inline constexpr std::string_view kZoteroLockedText =
    "Zotero 数据库当前被占用，请先完全退出 Zotero 后再重试导入。";
inline constexpr std::string_view kZoteroNotFoundText =
    "未找到 Zotero 数据库，请确认 Zotero 已安装，或后续使用手动路径导入。";

struct ZoteroImportOptions {
    EnvLookup env = process_env;                      // HOME / APPDATA for the database search
    int zotero_busy_timeout_ms = db::kBusyTimeoutMs;  // how long a read waits for Zotero's lock
};

// The job, and the body of the import_zotero_sqlite command (with the default options).
// `zotero_db_path` is used instead of the search when given (an empty text included). Answers the run's
// counts, or the mapped text of the first failing stage; an account id that names no account folder answers
// account_db_path's text, a missing account database "account database is not initialized".
Result<ZoteroImportResult> import_zotero_database(
    const db::AppDataDir& app_data_dir, std::string_view account_id, std::string_view target_library_id,
    std::string_view target_library_name, const std::optional<std::string>& zotero_db_path,
    const LogSink& log, const ZoteroImportOptions& options = {});

// Logs "stage_failed stage=<stage> error=<error>" and answers what the page is shown: the lock text
// whenever the error mentions "database is locked", the not-found text for a failed search, else
// the error unchanged.
std::string zotero_error_message(std::string_view stage, std::string_view error, const LogSink& log);

}  // namespace tessarka::zotero
