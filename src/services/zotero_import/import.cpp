#include "services/zotero_import/import.h"

#include <fmt/format.h>

#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "repositories/files.h"
#include "repositories/import_jobs.h"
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

namespace {

// Each stage answers its value or the text the page is shown; a failing step inside it goes
// through zotero_error_message under the step's own name.
Err stage_failed(std::string_view step, std::string_view error, const LogSink& log) {
    return Err(zotero_error_message(step, error, log));
}

// What the first stage finds and opens.
struct OpenedDatabases {
    std::string db_path_text;  // the Zotero database as the log and the answer show it
    std::filesystem::path db_path;
    sqlite::Connection account;
    sqlite::Connection zotero;
};

// Locates the Zotero database, opens the account database (whose folder loses the temporary copies
// of an import that was killed: they are never finished) and, read-only, the Zotero database.
Result<OpenedDatabases> locate_and_open(const db::AppDataDir& app_data_dir, std::string_view account_id,
                                        const std::optional<std::string>& zotero_db_path, const LogSink& log,
                                        const ZoteroImportOptions& options) {
    auto resolved = resolve_zotero_db_path(zotero_db_path, log, options.env);
    if (!resolved) return stage_failed("resolve_zotero_db_path", resolved.error(), log);
    std::string db_path_text = utf8::lossy(resolved->native());
    log_zotero_import(fmt::format("resolved_db_path={}", db_path_text), log);

    auto account_db_file = db::account_db_path(app_data_dir, account_id);
    if (!account_db_file) return Err(std::move(account_db_file).error());
    if (!detail::path_exists(*account_db_file)) {
        log_zotero_import("account database is not initialized", log);
        return Err("account database is not initialized");
    }
    auto account = db::open_account_db(app_data_dir, account_id);
    if (!account) return stage_failed("open_account_db", account.error(), log);
    if (auto folder = db::account_dir(app_data_dir, account_id))
        file_store::remove_stale_temp_files(*folder / "files");
    auto zotero = open_zotero_db_read_only(*resolved, options.zotero_busy_timeout_ms);
    if (!zotero) return stage_failed("open_zotero_db_read_only", zotero.error(), log);
    return OpenedDatabases{std::move(db_path_text), std::move(resolved).value(), std::move(account).value(),
                           std::move(zotero).value()};
}

// The Zotero library in memory: its regular items and their stored PDFs by parent item.
struct ZoteroSource {
    ZoteroItemMap items;
    ZoteroAttachmentIndex attachments;
};

Result<ZoteroSource> read_zotero(sqlite::Connection& zotero, const std::filesystem::path& db_path,
                                 const LogSink& log) {
    auto items = load_zotero_items(zotero);
    if (!items) return stage_failed("load_zotero_items", items.error(), log);
    auto attachments = load_zotero_pdf_attachments(zotero, db_path, log);
    if (!attachments) return stage_failed("load_zotero_attachments", attachments.error(), log);
    log_zotero_import(
        fmt::format("loaded_items={} loaded_pdf_attachments={}", items->size(), attachments->size()), log);
    return ZoteroSource{std::move(items).value(),
                        index_attachments_by_parent(std::move(attachments).value())};
}

// What the write leaves for the later stages.
struct WrittenItems {
    std::int64_t imported = 0;
    std::int64_t skipped = 0;  // items without a usable title, and items in the Trash, left out
    std::int64_t failed = 0;
    std::size_t item_count = 0;
    std::vector<records::LocalFileRecord> files;  // the rows of the copies that were made
};

// Writes the target library and one item per titled Zotero item that the user has not moved to
// the Trash, copying each such item's PDF into the managed store beside the write. The items join
// the target's scope and stay in the scopes they were in.
//
// The walk hands every PDF to a batch of the managed store, which copies them side by side. The
// batch then brings them to disk with one flush and gives them their managed names while the items
// are written; the file rows, which name the copies, come only after that. What the walk and the
// items' write have to log waits for the batch's answers, so that a copy's line can tell its final
// answer; the lines still come out in the order of the steps.
Result<WrittenItems> write_items_with_copies(const db::AppDataDir& app_data_dir, sqlite::Connection& account,
                                             std::string_view account_id, std::string_view target_library_id,
                                             std::string_view target_library_name, ZoteroSource& source,
                                             const std::string& started_at, const LogSink& log) {
    {
        const std::vector<records::LocalLibraryRecord> library = {
            target_library_record(account_id, target_library_id, target_library_name, started_at)};
        auto written = repositories::upsert_libraries(account, account_id, library);
        if (!written) return stage_failed("upsert_local_library", written.error(), log);
    }

    // The items the user moved to the Trash stay there: the import leaves them as they are and
    // counts them with the items it skipped.
    auto deleted = repositories::deleted_item_ids(account, account_id);
    if (!deleted) return stage_failed("upsert_items", deleted.error(), log);
    const std::unordered_set<std::string> in_trash(deleted->begin(), deleted->end());

    WrittenItems out;
    std::vector<records::LocalItemRecord> item_records;
    item_records.reserve(source.items.size());
    struct PendingCopy {
        std::int64_t item_id = 0;
        const std::string* key = nullptr;  // of the item, which the map keeps
        std::size_t record = 0;            // the item's place in item_records
        const ZoteroPdfAttachment* attachment = nullptr;
        std::size_t copy = 0;  // the copy's place among the batch's answers
    };
    std::vector<std::variant<std::string, PendingCopy>> walked;  // a skip line or a copy
    file_store::ManagedPdfBatch copies(file_store::ManagedPdfBatch::Copying::Parallel);
    for (auto& [item_id, item] : source.items) {
        const auto title = item.fields.find("title");
        if (title == item.fields.end() || trim_white_space(title->second).empty()) {
            walked.emplace_back(fmt::format("skip item_id={} key={} reason=empty_title", item_id, item.key));
            ++out.skipped;
            continue;
        }
        if (in_trash.contains(local_item_id(item))) {
            walked.emplace_back(fmt::format("skip item_id={} key={} reason=deleted", item_id, item.key));
            ++out.skipped;
            continue;
        }
        // The item map is not read again: its field values move into the record.
        item_records.push_back(zotero_item_record(item, account_id, target_library_id, started_at));
        ++out.imported;

        // An item without a PDF is imported all the same: it counts once, as imported.
        const auto attachment = source.attachments.find(item_id);
        if (attachment == source.attachments.end()) continue;
        walked.emplace_back(
            PendingCopy{item_id, &item.key, item_records.size() - 1, &attachment->second,
                        copies.add(app_data_dir, account_id, attachment->second.path.native())});
    }
    copies.finish_in_background();
    std::optional<Status> items_written;
    if (!item_records.empty()) items_written = repositories::upsert_items(account, account_id, item_records);
    auto answers = copies.finish();

    for (const auto& entry : walked) {
        if (const auto* line = std::get_if<std::string>(&entry)) {
            log_zotero_import(*line, log);
            continue;
        }
        const auto& pending = std::get<PendingCopy>(entry);
        const auto& copy = answers[pending.copy];
        if (!copy) {
            log_zotero_import(
                fmt::format("copy_pdf_failed item_id={} key={} source={} error={}", pending.item_id,
                            *pending.key, utf8::lossy(pending.attachment->path.native()), copy.error()),
                log);
            ++out.failed;
            continue;
        }
        out.files.push_back(zotero_file_record(item_records[pending.record].id, account_id,
                                               *pending.attachment, *copy, started_at));
    }

    if (items_written) {
        if (!*items_written) return stage_failed("upsert_items", items_written->error(), log);
        log_zotero_import(fmt::format("upserted_items count={}", item_records.size()), log);
    }
    out.item_count = item_records.size();
    return out;
}

// The rows of the managed copies.
Status record_files(sqlite::Connection& account, const std::vector<records::LocalFileRecord>& files,
                    const LogSink& log) {
    if (files.empty()) return Ok();
    auto written = repositories::upsert_files(account, files);
    if (!written) return stage_failed("insert_item_file", written.error(), log);
    log_zotero_import(fmt::format("upserted_item_files count={}", files.size()), log);
    return Ok();
}

// Marks the first sync done when items came in, and records the run in `zotero_import_jobs`.
Status record_job(sqlite::Connection& account, const repositories::CompletedImportJob& job,
                  const WrittenItems& written, const LogSink& log) {
    if (written.item_count != 0) {
        auto marked = repositories::set_meta_value(account, "initial_sync_completed", "true");
        if (!marked) return stage_failed("set_initial_sync_completed", marked.error(), log);
        log_zotero_import("marked_initial_sync_completed=true", log);
    }
    if (auto inserted = repositories::insert_completed_import_job(account, job); !inserted)
        return stage_failed("insert_import_job", inserted.error(), log);
    log_zotero_import(fmt::format("completed job_id={} imported_count={} skipped_count={} failed_count={} "
                                  "persisted_item_files={}",
                                  job.id, job.imported, job.skipped, job.failed, written.files.size()),
                      log);
    return Ok();
}

}  // namespace

Result<ZoteroImportResult> import_zotero_database(const db::AppDataDir& app_data_dir,
                                                  std::string_view account_id,
                                                  std::string_view target_library_id,
                                                  std::string_view target_library_name,
                                                  const std::optional<std::string>& zotero_db_path,
                                                  const LogSink& log, const ZoteroImportOptions& options) {
    log_zotero_import(
        fmt::format("start account_id={} target_library_id={} target_library_name={} "
                    "provided_db_path={}",
                    account_id, target_library_id, target_library_name, debug_optional_path(zotero_db_path)),
        log);
    auto opened = locate_and_open(app_data_dir, account_id, zotero_db_path, log, options);
    TSR_TRY(opened);

    // One time stamps everything this run writes.
    const std::string started_at = format_rfc3339_utc(wall_clock_now());
    auto job_id = random_uuid_v4();
    if (!job_id) return Err(fmt::format("unable to generate a job id: {}", job_id.error()));
    log_zotero_import(fmt::format("job_id={} opened_local_and_zotero_db", *job_id), log);

    auto source = read_zotero(opened->zotero, opened->db_path, log);
    TSR_TRY(source);
    auto written = write_items_with_copies(app_data_dir, opened->account, account_id, target_library_id,
                                           target_library_name, *source, started_at, log);
    TSR_TRY(written);
    TSR_TRY(record_files(opened->account, written->files, log));
    const repositories::CompletedImportJob job{*job_id,           account_id,       opened->db_path_text,
                                               written->imported, written->skipped, written->failed,
                                               started_at};
    TSR_TRY(record_job(opened->account, job, *written, log));

    ZoteroImportResult result;
    result.job_id = std::move(job_id).value();
    result.account_id = std::string(account_id);
    result.target_library_id = std::string(target_library_id);
    result.resolved_db_path = opened->db_path_text;
    result.imported_count = written->imported;
    result.skipped_count = written->skipped;
    result.failed_count = written->failed;
    return result;
}

}  // namespace tessarka::zotero
