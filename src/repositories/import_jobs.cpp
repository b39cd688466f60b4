/*
 * Records a completed import run with a single INSERT: the fixed values stand in the SQL text, the
 * varying ones are bound from the job.
 */
#include "repositories/import_jobs.h"

namespace tessarka::repositories {
namespace {

// ?7 appears twice, so one bound time fills both created_at and finished_at. Literals take no
// parameter number, which makes source_path ?3 although it is the fourth column.
constexpr std::string_view kInsertCompletedJobSql =
    "INSERT INTO zotero_import_jobs (\n"
    "    id, account_id, source_type, source_path, status,\n"
    "    imported_count, skipped_count, failed_count, error_message, created_at, finished_at\n"
    ") VALUES (?1, ?2, 'sqlite', ?3, 'completed', ?4, ?5, ?6, NULL, ?7, ?7)";

}  // namespace

Status insert_completed_import_job(sqlite::Connection& conn, const CompletedImportJob& job) {
    auto stmt = conn.prepare(kInsertCompletedJobSql);
    TSR_TRY(stmt);
    TSR_TRY(stmt->bind_text(1, job.id));
    TSR_TRY(stmt->bind_text(2, job.account_id));
    TSR_TRY(stmt->bind_text(3, job.source_path));
    TSR_TRY(stmt->bind_int64(4, job.imported));
    TSR_TRY(stmt->bind_int64(5, job.skipped));
    TSR_TRY(stmt->bind_int64(6, job.failed));
    TSR_TRY(stmt->bind_text(7, job.started_at));
    return stmt->run();
}

}  // namespace tessarka::repositories
