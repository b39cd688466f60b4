/*
 * Counts an account's rows with one prepared statement per call. COUNT(*) without GROUP BY yields
 * exactly one row, so an account with nothing stored counts 0 instead of finding no row.
 */
#include "repositories/counts.h"

namespace tessarka::repositories {

Result<std::int64_t> count_libraries(sqlite::Connection& conn, std::string_view account_id) {
    auto stmt = conn.prepare("SELECT COUNT(*) FROM libraries WHERE account_id = ?1");
    TSR_TRY(stmt);
    TSR_TRY(stmt->bind_text(1, account_id));
    return sqlite::query_single_integer(*stmt);
}

Result<std::int64_t> count_items(sqlite::Connection& conn, std::string_view account_id) {
    auto stmt = conn.prepare("SELECT COUNT(*) FROM items WHERE account_id = ?1 AND is_deleted = 0");
    TSR_TRY(stmt);
    TSR_TRY(stmt->bind_text(1, account_id));
    return sqlite::query_single_integer(*stmt);
}

Result<std::int64_t> count_library_items(sqlite::Connection& conn, std::string_view account_id,
                                         std::string_view library_id) {
    // Counts member rows by their own is_deleted, without joining items; the library id serves as
    // the scope id.
    auto stmt = conn.prepare(kLibraryItemCountSql);
    TSR_TRY(stmt);
    TSR_TRY(stmt->bind_text(1, account_id));
    TSR_TRY(stmt->bind_text(2, library_id));
    return sqlite::query_single_integer(*stmt);
}

}  // namespace tessarka::repositories
