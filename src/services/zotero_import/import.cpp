#include "services/zotero_import/import.h"

#include <utility>
#include <variant>
#include <vector>

#include "repositories/items.h"
#include "repositories/libraries.h"
#include "repositories/meta.h"
#include "services/file_store/managed_pdf_store.h"
#include "services/file_store/stale_temp_files.h"
#include "services/zotero_import/detail.h"
#include "services/zotero_import/import_records.h"
#include "services/zotero_import/reader.h"
#include "support/time.h"
#include "support/unicode.h"
#include "support/utf8.h"
#include "support/uuid.h"

namespace tessarka::zotero {
namespace {

constexpr std::string_view kInsertItemFileSql =
    "INSERT INTO item_files (\n"
    "    id, account_id, item_id, file_role, storage_type, managed_rel_path, original_source_path,\n"
    "    original_file_name, mime_type, file_size, sha256, md5, availability_status, copy_status,\n"
    "    remote_url, oss_key, created_at, updated_at\n"
    ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18)\n"
    "ON CONFLICT(id) DO UPDATE SET\n"
    "    account_id = excluded.account_id,\n"
    "    item_id = excluded.item_id,\n"
    "    file_role = excluded.file_role,\n"
    "    storage_type = excluded.storage_type,\n"
    "    managed_rel_path = excluded.managed_rel_path,\n"
    "    original_source_path = excluded.original_source_path,\n"
    "    original_file_name = excluded.original_file_name,\n"
    "    mime_type = excluded.mime_type,\n"
    "    file_size = excluded.file_size,\n"
    "    sha256 = excluded.sha256,\n"
    "    md5 = excluded.md5,\n"
    "    availability_status = excluded.availability_status,\n"
    "    copy_status = excluded.copy_status,\n"
    "    remote_url = excluded.remote_url,\n"
    "    oss_key = excluded.oss_key,\n"
    "    created_at = excluded.created_at,\n"
    "    updated_at = excluded.updated_at";

constexpr std::string_view kInsertImportJobSql =
    "INSERT INTO zotero_import_jobs (\n"
    "    id, account_id, source_type, source_path, status,\n"
    "    imported_count, skipped_count, failed_count, error_message, created_at, finished_at\n"
    ") VALUES (?1, ?2, 'sqlite', ?3, 'completed', ?4, ?5, ?6, NULL, ?7, ?7)";

Status bind_file_record(sqlite::Statement& stmt, const records::LocalFileRecord& r) {
    TSR_TRY(stmt.bind_text(1, r.id));
    TSR_TRY(stmt.bind_text(2, r.account_id));
    TSR_TRY(stmt.bind_text(3, r.item_id));
    TSR_TRY(stmt.bind_text(4, r.file_role));
    TSR_TRY(stmt.bind_text(5, r.storage_type));
    TSR_TRY(stmt.bind_text(6, r.managed_rel_path));
    TSR_TRY(stmt.bind_optional_text(7, r.original_source_path));
    TSR_TRY(stmt.bind_optional_text(8, r.original_file_name));
    TSR_TRY(stmt.bind_optional_text(9, r.mime_type));
    TSR_TRY(stmt.bind_optional_int64(10, r.file_size));
    TSR_TRY(stmt.bind_text(11, r.sha256));
    TSR_TRY(stmt.bind_optional_text(12, r.md5));
    TSR_TRY(stmt.bind_text(13, r.availability_status));
    TSR_TRY(stmt.bind_text(14, r.copy_status));
    TSR_TRY(stmt.bind_optional_text(15, r.remote_url));
    TSR_TRY(stmt.bind_optional_text(16, r.oss_key));
    TSR_TRY(stmt.bind_optional_text(17, r.created_at));
    TSR_TRY(stmt.bind_optional_text(18, r.updated_at));
    return Ok();
}

// Each row is its own autocommitted statement: the rows before a failing one stay written. One
// prepared statement serves them all.
Status insert_item_files(sqlite::Connection& conn, const std::vector<records::LocalFileRecord>& files) {
    auto stmt = conn.prepare(kInsertItemFileSql);
    TSR_TRY(stmt);
    for (const auto& file : files) {
        TSR_TRY(bind_file_record(*stmt, file));
        TSR_TRY(stmt->run());
        stmt->reset();
    }
    return Ok();
}

}  // namespace

std::string zotero_error_message(std::string_view stage, std::string_view error, const LogSink& log) {
    std::string line = "stage_failed stage=";
    line += stage;
    line += " error=";
    line += error;
    log_zotero_import(line, log);
    if (error.find("database is locked") != std::string_view::npos) return std::string(kZoteroLockedText);
    if (stage == "resolve_zotero_db_path") return std::string(kZoteroNotFoundText);
    return std::string(error);
}

Status insert_import_job(sqlite::Connection& conn, std::string_view job_id, std::string_view account_id,
                         std::string_view db_path_text, std::int64_t imported, std::int64_t skipped,
                         std::int64_t failed, std::string_view started_at) {
    auto stmt = conn.prepare(kInsertImportJobSql);
    TSR_TRY(stmt);
    TSR_TRY(stmt->bind_text(1, job_id));
    TSR_TRY(stmt->bind_text(2, account_id));
    TSR_TRY(stmt->bind_text(3, db_path_text));
    TSR_TRY(stmt->bind_int64(4, imported));
    TSR_TRY(stmt->bind_int64(5, skipped));
    TSR_TRY(stmt->bind_int64(6, failed));
    TSR_TRY(stmt->bind_text(7, started_at));
    return stmt->run();
}

Result<ZoteroImportResult> import_zotero_database(const db::AppDataDir& app_data_dir,
                                                  std::string_view account_id,
                                                  std::string_view target_library_id,
                                                  std::string_view target_library_name,
                                                  const std::optional<std::string>& zotero_db_path,
                                                  const LogSink& log, const ZoteroImportOptions& options) {
    const auto fail = [&log](std::string_view stage, std::string_view error) -> Result<ZoteroImportResult> {
        return Err(zotero_error_message(stage, error, log));
    };

    {
        std::string line = "start account_id=";
        line += account_id;
        line += " target_library_id=";
        line += target_library_id;
        line += " target_library_name=";
        line += target_library_name;
        line += " provided_db_path=";
        line += debug_optional_path(zotero_db_path);
        log_zotero_import(line, log);
    }

    auto resolved = resolve_zotero_db_path(zotero_db_path, log, options.env);
    if (!resolved) return fail("resolve_zotero_db_path", resolved.error());
    const std::filesystem::path& db_path = *resolved;
    const std::string db_path_text = utf8::lossy(db_path.native());
    log_zotero_import("resolved_db_path=" + db_path_text, log);

    auto account_db_file = db::account_db_path(app_data_dir, account_id);
    if (!account_db_file) return Err(std::move(account_db_file).error());
    if (!detail::path_exists(*account_db_file)) {
        log_zotero_import("account database is not initialized", log);
        return Err("account database is not initialized");
    }
    auto account = db::open_account_db(app_data_dir, account_id);
    if (!account) return fail("open_account_db", account.error());
    // Temporary copies of an import that was killed are never finished: this run makes its own.
    if (auto folder = db::account_dir(app_data_dir, account_id))
        file_store::remove_stale_temp_files(*folder / "files");
    auto zotero = open_zotero_db_read_only(db_path, options.zotero_busy_timeout_ms);
    if (!zotero) return fail("open_zotero_db_read_only", zotero.error());

    // One time stamps everything this run writes.
    const std::string started_at = format_rfc3339_utc(wall_clock_now());
    auto job_id = random_uuid_v4();
    if (!job_id) return Err("unable to generate a job id: " + job_id.error());
    log_zotero_import("job_id=" + *job_id + " opened_local_and_zotero_db", log);

    auto items = load_zotero_items(*zotero);
    if (!items) return fail("load_zotero_items", items.error());
    auto attachments = load_zotero_pdf_attachments(*zotero, db_path, log);
    if (!attachments) return fail("load_zotero_attachments", attachments.error());
    log_zotero_import("loaded_items=" + std::to_string(items->size()) +
                          " loaded_pdf_attachments=" + std::to_string(attachments->size()),
                      log);

    {
        const std::vector<records::LocalLibraryRecord> library = {
            target_library_record(account_id, target_library_id, target_library_name, started_at)};
        auto written = repositories::upsert_libraries(*account, account_id, library);
        if (!written) return fail("upsert_local_library", written.error());
    }

    const ZoteroAttachmentIndex index = index_attachments_by_parent(std::move(attachments).value());

    std::int64_t imported = 0;
    std::int64_t skipped = 0;
    std::int64_t failed = 0;
    std::vector<records::LocalItemRecord> item_records;
    std::vector<records::LocalFileRecord> file_records;
    item_records.reserve(items->size());

    // The walk hands every PDF to a batch of the managed store, which copies them side by side.
    // The batch then brings them to disk with one flush and gives them their managed names while
    // the items are written; the file rows, which name the copies, come only after that. What the
    // walk and the items' write have to log waits for the batch's answers, so that a copy's line
    // can tell its final answer; the lines still come out in the order of the steps.
    struct PendingCopy {
        std::int64_t item_id = 0;
        const std::string* key = nullptr;  // of the item, which the map keeps
        std::size_t record = 0;            // the item's place in item_records
        const ZoteroPdfAttachment* attachment = nullptr;
        std::size_t copy = 0;  // the copy's place among the batch's answers
    };
    std::vector<std::variant<std::string, PendingCopy>> walked;  // a skip line or a copy
    file_store::ManagedPdfBatch copies(file_store::ManagedPdfBatch::Copying::Parallel);
    for (auto& [item_id, item] : *items) {
        const auto title = item.fields.find("title");
        if (title == item.fields.end() || trim_white_space(title->second).empty()) {
            walked.emplace_back("skip item_id=" + std::to_string(item_id) + " key=" + item.key +
                                " reason=empty_title");
            ++skipped;
            continue;
        }
        // The item map is not read again: its field values move into the record.
        item_records.push_back(zotero_item_record(item, account_id, target_library_id, started_at));
        ++imported;

        const auto attachment = index.find(item_id);
        if (attachment == index.end()) {
            ++skipped;
            continue;
        }
        walked.emplace_back(
            PendingCopy{item_id, &item.key, item_records.size() - 1, &attachment->second,
                        copies.add(app_data_dir, account_id, attachment->second.path.native())});
    }
    copies.finish_in_background();
    std::optional<Status> items_written;
    if (!item_records.empty()) items_written = repositories::upsert_items(*account, account_id, item_records);
    auto answers = copies.finish();

    for (const auto& entry : walked) {
        if (const auto* line = std::get_if<std::string>(&entry)) {
            log_zotero_import(*line, log);
            continue;
        }
        const auto& pending = std::get<PendingCopy>(entry);
        const auto& copy = answers[pending.copy];
        if (!copy) {
            log_zotero_import("copy_pdf_failed item_id=" + std::to_string(pending.item_id) +
                                  " key=" + *pending.key +
                                  " source=" + utf8::lossy(pending.attachment->path.native()) +
                                  " error=" + copy.error(),
                              log);
            ++failed;
            continue;
        }
        file_records.push_back(zotero_file_record(item_records[pending.record].id, account_id,
                                                  *pending.attachment, *copy, started_at));
    }

    if (items_written) {
        if (!*items_written) return fail("upsert_items", items_written->error());
        log_zotero_import("upserted_items count=" + std::to_string(item_records.size()), log);
    }

    if (!file_records.empty()) {
        auto written = insert_item_files(*account, file_records);
        if (!written) return fail("insert_item_file", written.error());
        log_zotero_import("upserted_item_files count=" + std::to_string(file_records.size()), log);
    }

    if (!item_records.empty()) {
        auto written = repositories::set_meta_value(*account, "initial_sync_completed", "true");
        if (!written) return fail("set_initial_sync_completed", written.error());
        log_zotero_import("marked_initial_sync_completed=true", log);
    }

    if (auto written = insert_import_job(*account, *job_id, account_id, db_path_text, imported, skipped,
                                         failed, started_at);
        !written) {
        return fail("insert_import_job", written.error());
    }

    log_zotero_import("completed job_id=" + *job_id + " imported_count=" + std::to_string(imported) +
                          " skipped_count=" + std::to_string(skipped) +
                          " failed_count=" + std::to_string(failed) +
                          " persisted_item_files=" + std::to_string(file_records.size()),
                      log);

    ZoteroImportResult result;
    result.job_id = std::move(job_id).value();
    result.account_id = std::string(account_id);
    result.target_library_id = std::string(target_library_id);
    result.resolved_db_path = db_path_text;
    result.imported_count = imported;
    result.skipped_count = skipped;
    result.failed_count = failed;
    return result;
}

}  // namespace tessarka::zotero
