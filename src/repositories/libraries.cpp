#include "repositories/libraries.h"

#include "repositories/column_reads.h"

namespace tessarka::repositories {

using records::LocalLibraryRecord;

namespace {

constexpr std::string_view kListSql =
    "SELECT id, account_id, server_id, name, description, origin, sync_status, local_version,\n"
    "       created_at, updated_at, server_updated_at, raw_server_json\n"
    "FROM libraries\n"
    "WHERE account_id = ?1\n"
    "ORDER BY updated_at DESC, created_at DESC, name ASC";

constexpr std::string_view kUpsertSql =
    "INSERT INTO libraries (\n"
    "    id, account_id, server_id, name, description, origin, sync_status, local_version,\n"
    "    created_at, updated_at, server_updated_at, raw_server_json\n"
    ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)\n"
    "ON CONFLICT(id) DO UPDATE SET\n"
    "    account_id = excluded.account_id,\n"
    "    server_id = excluded.server_id,\n"
    "    name = excluded.name,\n"
    "    description = excluded.description,\n"
    "    origin = excluded.origin,\n"
    "    sync_status = excluded.sync_status,\n"
    "    local_version = excluded.local_version,\n"
    "    created_at = excluded.created_at,\n"
    "    updated_at = excluded.updated_at,\n"
    "    server_updated_at = excluded.server_updated_at,\n"
    "    raw_server_json = excluded.raw_server_json";

constexpr std::string_view kAccountMismatch = "library account_id does not match request accountId";

Status bind_library(sqlite::Statement& stmt, std::string_view account_id, const LocalLibraryRecord& r) {
    TSR_TRY(stmt.bind_borrowed_text(1, r.id));
    TSR_TRY(stmt.bind_borrowed_text(2, account_id));
    TSR_TRY(stmt.bind_borrowed_optional_text(3, r.server_id));
    TSR_TRY(stmt.bind_borrowed_text(4, r.name));
    TSR_TRY(stmt.bind_borrowed_optional_text(5, r.description));
    TSR_TRY(stmt.bind_borrowed_text(6, r.origin));
    TSR_TRY(stmt.bind_borrowed_text(7, r.sync_status));
    TSR_TRY(stmt.bind_int64(8, r.local_version));
    TSR_TRY(stmt.bind_borrowed_optional_text(9, r.created_at));
    TSR_TRY(stmt.bind_borrowed_optional_text(10, r.updated_at));
    TSR_TRY(stmt.bind_borrowed_optional_text(11, r.server_updated_at));
    TSR_TRY(stmt.bind_borrowed_optional_text(12, r.raw_server_json));
    return Ok();
}

}  // namespace

Result<LocalLibraryRecord> map_library_row(const sqlite::Statement& stmt) {
    using namespace sqlite;
    LocalLibraryRecord r;
    TSR_READ_COLUMN(r.id, read_text_column(stmt, 0));
    TSR_READ_COLUMN(r.account_id, read_text_column(stmt, 1));
    TSR_READ_COLUMN(r.server_id, read_optional_text_column(stmt, 2));
    TSR_READ_COLUMN(r.name, read_text_column(stmt, 3));
    TSR_READ_COLUMN(r.description, read_optional_text_column(stmt, 4));
    TSR_READ_COLUMN(r.origin, read_text_column(stmt, 5));
    TSR_READ_COLUMN(r.sync_status, read_text_column(stmt, 6));
    TSR_READ_COLUMN(r.local_version, read_integer_column(stmt, 7));
    TSR_READ_COLUMN(r.created_at, read_optional_text_column(stmt, 8));
    TSR_READ_COLUMN(r.updated_at, read_optional_text_column(stmt, 9));
    TSR_READ_COLUMN(r.server_updated_at, read_optional_text_column(stmt, 10));
    TSR_READ_COLUMN(r.raw_server_json, read_optional_text_column(stmt, 11));
    return r;
}

Result<std::optional<LocalLibraryRecord>> next_library_row(sqlite::Statement& stmt) {
    return next_row(stmt, map_library_row);
}

Result<std::vector<LocalLibraryRecord>> list_libraries(sqlite::Connection& conn,
                                                       std::string_view account_id) {
    auto stmt = conn.prepare(kListSql);
    TSR_TRY(stmt);
    TSR_TRY(stmt->bind_text(1, account_id));
    return collect_rows(*stmt, map_library_row);
}

Status upsert_libraries(sqlite::Connection& conn, std::string_view account_id,
                        const std::vector<LocalLibraryRecord>& records) {
    auto tx = sqlite::Transaction::begin(conn);
    TSR_TRY(tx);
    for (const auto& r : records) {
        // Checked before the record's statement, so a record of another account is never written.
        if (r.account_id != account_id) return Err(std::string(kAccountMismatch));
        auto stmt = conn.prepare(kUpsertSql);
        TSR_TRY(stmt);
        TSR_TRY(bind_library(*stmt, account_id, r));
        TSR_TRY(stmt->run());
    }
    return tx->commit();
}

}  // namespace tessarka::repositories
