/*
 * Soft-deletes items with one generated UPDATE. The statement text depends only on the number of
 * ids; the account id, the time and the ids themselves are bound as values, in the order the
 * placeholders were numbered.
 */
#include "services/library/soft_delete.h"

#include "support/time.h"

namespace tessarka::library {

std::string soft_delete_sql(std::size_t count) {
    std::string list;
    // Room for a comma, a question mark and up to five digits for each id.
    list.reserve(count * 7);
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) list += ',';
        list += '?';
        // Numbering starts at 3 because ?1 and ?2 are taken. Two ids give "?3,?4", and as the
        // three lists repeat the same numbers, each id is bound once.
        list += std::to_string(i + 3);
    }
    std::string sql =
        "UPDATE items\n"
        "         SET is_deleted = 1, updated_at = ?2\n"
        "         WHERE account_id = ?1 AND (\n"
        "           id IN (";
    sql += list;
    sql += ")\n           OR server_id IN (";
    sql += list;
    sql +=
        ")\n"
        "           OR id IN (\n"
        "             SELECT item_id FROM item_files\n"
        "             WHERE account_id = ?1 AND id IN (";
    sql += list;
    sql +=
        ")\n"
        "           )\n"
        "         )";
    return sql;
}

Status mark_local_items_deleted(const db::AppDataDir& app_data_dir, std::string_view account_id,
                                const std::vector<std::string>& ids) {
    auto conn = db::open_account_db(app_data_dir, account_id);
    TSR_TRY(conn);
    // Comes after the open, so a database that cannot be opened is reported even for an empty
    // list.
    if (ids.empty()) return Ok();

    const std::string sql = soft_delete_sql(ids.size());
    const std::string now = utc_now_rfc3339();
    auto stmt = conn->prepare(sql);
    TSR_TRY(stmt);
    TSR_TRY(stmt->bind_text(1, account_id));
    TSR_TRY(stmt->bind_text(2, now));
    int index = 3;
    for (const auto& id : ids) TSR_TRY(stmt->bind_text(index++, id));
    return stmt->run();
}

}  // namespace tessarka::library
