/*
 * Reads and writes rows of item_files from one field table, records::kFileFields. The SELECT
 * column list, the row mapper and the upsert all derive from it, which keeps the selected columns
 * in step with the positions map_file_row reads. Single-row lookups go through account_row, lists
 * through collect_file_rows.
 */
#include "repositories/files.h"

#include "repositories/column_reads.h"
#include "repositories/record_columns.h"

namespace tessarka::repositories {

using records::LocalFileRecord;

// Built at program start, so a static initialiser in another source file must not rely on it.
const std::string kFileColumns = column_list(records::kFileFields);

namespace {

std::string select_files(std::string_view rest) {
    return select_columns(kFileColumns, rest);
}

}  // namespace

Result<LocalFileRecord> map_file_row(const sqlite::Statement& stmt) {
    return map_record_row<LocalFileRecord>(stmt, records::kFileFields);
}

Result<std::vector<LocalFileRecord>> collect_file_rows(sqlite::Statement& stmt) {
    return collect_rows(stmt, map_file_row);
}

Result<std::vector<LocalFileRecord>> list_files_of_items(sqlite::Connection& conn,
                                                         std::string_view account_id,
                                                         const std::vector<std::string>& item_ids) {
    if (item_ids.empty()) return std::vector<LocalFileRecord>();
    std::string placeholders;
    // Each id takes a "?" and all but the first a comma: three ids give "?,?,?", 5 characters in
    // the 6 reserved.
    placeholders.reserve(item_ids.size() * 2);
    for (std::size_t i = 0; i < item_ids.size(); ++i) {
        if (i > 0) placeholders += ',';
        placeholders += '?';
    }
    // SQLite numbers plain "?" from left to right, so the account id is 1 and the item ids follow.
    // A list beyond its limit on bound parameters fails in prepare, and that error is returned.
    auto stmt = conn.prepare(select_files(
        "FROM item_files\n"
        "WHERE account_id = ? AND item_id IN (" +
        placeholders +
        ")\n"
        "ORDER BY item_id, CASE WHEN file_role = 'primary_pdf' THEN 0 ELSE 1 END, updated_at DESC"));
    TSR_TRY(stmt);
    TSR_TRY(stmt->bind_text(1, account_id));
    int index = 2;
    for (const auto& id : item_ids) TSR_TRY(stmt->bind_text(index++, id));
    return collect_file_rows(*stmt);
}

Result<std::optional<LocalFileRecord>> get_primary_file(sqlite::Connection& conn, std::string_view account_id,
                                                        std::string_view item_id) {
    // The CASE sorts before the time, so an old "primary_pdf" row beats a newer file of another
    // role; without such a row the newest other file is returned.
    return account_row(
        conn,
        select_files("FROM item_files\n"
                     "WHERE account_id = ?1 AND item_id = ?2\n"
                     "ORDER BY CASE WHEN file_role = 'primary_pdf' THEN 0 ELSE 1 END, updated_at DESC\n"
                     "LIMIT 1"),
        account_id, item_id, map_file_row);
}

Result<std::optional<LocalFileRecord>> get_file(sqlite::Connection& conn, std::string_view account_id,
                                                std::string_view file_id) {
    return account_row(conn,
                       select_files("FROM item_files\n"
                                    "WHERE account_id = ?1 AND id = ?2\n"
                                    "LIMIT 1"),
                       account_id, file_id, map_file_row);
}

Status upsert_files(sqlite::Connection& conn, const std::vector<LocalFileRecord>& files) {
    auto stmt = conn.prepare(upsert_sql("item_files", records::kFileFields));
    TSR_TRY(stmt);
    for (const auto& file : files) {
        TSR_TRY(bind_record(*stmt, file, records::kFileFields));
        TSR_TRY(stmt->run());
        // SQLite refuses new bindings on a statement that was stepped and not reset, so the next
        // file depends on this.
        stmt->reset();
    }
    return Ok();
}

}  // namespace tessarka::repositories
