/*
 * Reads and writes library rows through one field table, `records::kLibraryFields`, which gives
 * the select's column list, the upsert text, the parameter order and the row mapping, so that
 * positions agree on both sides. The single-row mapper serves both the stepwise read and the full
 * listing, and the transactional write wraps the plain one.
 */
#include "repositories/libraries.h"

#include "repositories/column_reads.h"
#include "repositories/record_columns.h"

namespace tessarka::repositories {

using records::LocalLibraryRecord;

namespace {

constexpr std::string_view kAccountMismatch = "library account_id does not match request accountId";

}  // namespace

Result<LocalLibraryRecord> map_library_row(const sqlite::Statement& stmt) {
    return map_record_row<LocalLibraryRecord>(stmt, records::kLibraryFields);
}

Result<std::optional<LocalLibraryRecord>> next_library_row(sqlite::Statement& stmt) {
    return next_row(stmt, map_library_row);
}

Result<std::vector<LocalLibraryRecord>> list_libraries(sqlite::Connection& conn,
                                                       std::string_view account_id) {
    auto stmt = conn.prepare(select_columns(column_list(records::kLibraryFields),
                                            "FROM libraries\n"
                                            "WHERE account_id = ?1\n"
                                            "ORDER BY updated_at DESC, created_at DESC, name ASC"));
    TSR_TRY(stmt);
    TSR_TRY(stmt->bind_text(1, account_id));
    return collect_rows(*stmt, map_library_row);
}

Status upsert_libraries(sqlite::Connection& conn, std::string_view account_id,
                        const std::vector<LocalLibraryRecord>& records) {
    // Any early return below leaves `tx` uncommitted, which undoes the records already written.
    auto tx = sqlite::Transaction::begin(conn);
    TSR_TRY(tx);
    TSR_TRY(write_libraries(conn, account_id, records));
    return tx->commit();
}

Status write_libraries(sqlite::Connection& conn, std::string_view account_id,
                       const std::vector<LocalLibraryRecord>& records) {
    // The conflict target is the field table's first column, so that column must stay the table's
    // unique key.
    const std::string sql = upsert_sql("libraries", records::kLibraryFields);
    for (const auto& r : records) {
        // Checked before the record's statement, so a record of another account is never written.
        if (r.account_id != account_id) return Err(std::string(kAccountMismatch));
        // Prepared anew for each record: the bound text is borrowed from `r`, and the statement
        // ends within the same pass.
        auto stmt = conn.prepare(sql);
        TSR_TRY(stmt);
        TSR_TRY(bind_record(*stmt, r, records::kLibraryFields));
        TSR_TRY(stmt->run());
    }
    return Ok();
}

}  // namespace tessarka::repositories
