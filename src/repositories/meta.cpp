/*
 * Reads and upserts single `app_meta` rows by key, passing each statement's error to the caller.
 */
#include "repositories/meta.h"

#include "repositories/column_reads.h"
#include "support/time.h"

namespace tessarka::repositories {

Result<std::optional<std::string>> get_meta_value(sqlite::Connection& conn, std::string_view key) {
    auto stmt = conn.prepare("SELECT value FROM app_meta WHERE key = ?1");
    TSR_TRY(stmt);
    TSR_TRY(stmt->bind_text(1, key));
    // One step is enough, as the upsert below relies on `key` being unique.
    return next_row(*stmt, [](const sqlite::Statement& row) { return sqlite::read_text_column(row, 0); });
}

Status set_meta_value(sqlite::Connection& conn, std::string_view key, std::string_view value) {
    const std::string now = utc_now_rfc3339();
    // `excluded` is the row the insert tried to add, so a taken key gets the new value and time
    // without a delete.
    auto stmt = conn.prepare(
        "INSERT INTO app_meta (key, value, updated_at) VALUES (?1, ?2, ?3)\n"
        "         ON CONFLICT(key) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at");
    TSR_TRY(stmt);
    TSR_TRY(stmt->bind_text(1, key));
    TSR_TRY(stmt->bind_text(2, value));
    TSR_TRY(stmt->bind_text(3, now));
    return stmt->run();
}

}  // namespace tessarka::repositories
