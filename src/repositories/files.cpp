#include "repositories/files.h"

#include "repositories/column_reads.h"

namespace tessarka::repositories {

using records::LocalFileRecord;

const std::string_view kFileColumns =
    "id, account_id, item_id, file_role, storage_type, managed_rel_path,\n"
    "    original_source_path, original_file_name, mime_type, file_size, sha256, md5,\n"
    "    availability_status, copy_status, remote_url, oss_key, created_at, updated_at";

namespace {

std::string select_files(std::string_view rest) {
    return select_columns(kFileColumns, rest);
}

}  // namespace

Result<LocalFileRecord> map_file_row(const sqlite::Statement& stmt) {
    using namespace sqlite;
    LocalFileRecord r;
    TSR_READ_COLUMN(r.id, read_text_column(stmt, 0));
    TSR_READ_COLUMN(r.account_id, read_text_column(stmt, 1));
    TSR_READ_COLUMN(r.item_id, read_text_column(stmt, 2));
    TSR_READ_COLUMN(r.file_role, read_text_column(stmt, 3));
    TSR_READ_COLUMN(r.storage_type, read_text_column(stmt, 4));
    TSR_READ_COLUMN(r.managed_rel_path, read_text_column(stmt, 5));
    TSR_READ_COLUMN(r.original_source_path, read_optional_text_column(stmt, 6));
    TSR_READ_COLUMN(r.original_file_name, read_optional_text_column(stmt, 7));
    TSR_READ_COLUMN(r.mime_type, read_optional_text_column(stmt, 8));
    TSR_READ_COLUMN(r.file_size, read_optional_integer_column(stmt, 9));
    TSR_READ_COLUMN(r.sha256, read_text_column(stmt, 10));
    TSR_READ_COLUMN(r.md5, read_optional_text_column(stmt, 11));
    TSR_READ_COLUMN(r.availability_status, read_text_column(stmt, 12));
    TSR_READ_COLUMN(r.copy_status, read_text_column(stmt, 13));
    TSR_READ_COLUMN(r.remote_url, read_optional_text_column(stmt, 14));
    TSR_READ_COLUMN(r.oss_key, read_optional_text_column(stmt, 15));
    TSR_READ_COLUMN(r.created_at, read_optional_text_column(stmt, 16));
    TSR_READ_COLUMN(r.updated_at, read_optional_text_column(stmt, 17));
    return r;
}

Result<std::vector<LocalFileRecord>> collect_file_rows(sqlite::Statement& stmt) {
    return collect_rows(stmt, map_file_row);
}

Result<std::vector<LocalFileRecord>> list_files_of_items(sqlite::Connection& conn,
                                                         std::string_view account_id,
                                                         const std::vector<std::string>& item_ids) {
    if (item_ids.empty()) return std::vector<LocalFileRecord>();
    std::string placeholders;
    placeholders.reserve(item_ids.size() * 2);
    for (std::size_t i = 0; i < item_ids.size(); ++i) {
        if (i > 0) placeholders += ',';
        placeholders += '?';
    }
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

}  // namespace tessarka::repositories
