/*
 * Keeps the write stamp counter in `app_meta` and uses it to drop outdated service members from a
 * scope. Member rows carry the stamp of their write; pruning removes those below a given stamp and
 * returns their item ids, which the last step can take to mark items left without a scope as
 * deleted.
 */
#include "repositories/scopes.h"

#include <algorithm>

#include "support/time.h"

namespace tessarka::repositories {

// A member whose item is not 'synced', or has no item row, stays. With ?3 = 8, a row stamped 7
// goes and one stamped 8 stays.
const std::string_view kPruneScopeSql =
    "DELETE FROM item_scopes\n"
    "WHERE account_id = ?1 AND scope_id = ?2 AND origin = 'server' AND written_seq < ?3\n"
    "  AND EXISTS (SELECT 1 FROM items WHERE items.id = item_scopes.item_id AND items.sync_status = "
    "'synced')\n"
    "RETURNING item_id";

namespace {

// `with_time` must match the text: only the increment has a ?2 to bind.
Result<std::int64_t> single_integer(sqlite::Connection& conn, std::string_view sql, bool with_time) {
    auto stmt = conn.prepare(sql);
    TSR_TRY(stmt);
    TSR_TRY(stmt->bind_text(1, kScopeStampKey));
    if (with_time) TSR_TRY(stmt->bind_text(2, utc_now_rfc3339()));
    return sqlite::query_single_integer(*stmt);
}

}  // namespace

Result<std::int64_t> current_scope_stamp(sqlite::Connection& conn) {
    return single_integer(
        conn, "SELECT coalesce((SELECT CAST(value AS INTEGER) FROM app_meta WHERE key = ?1), 0)", false);
}

// A missing entry starts at 1; a stored '7' becomes '8' and 8 is returned, in one statement.
Result<std::int64_t> next_scope_stamp(sqlite::Connection& conn) {
    return single_integer(conn,
                          "INSERT INTO app_meta (key, value, updated_at) VALUES (?1, '1', ?2)\n"
                          "ON CONFLICT(key) DO UPDATE SET value = CAST(CAST(value AS INTEGER) + 1 AS TEXT),\n"
                          "    updated_at = excluded.updated_at\n"
                          "RETURNING CAST(value AS INTEGER)",
                          true);
}

Result<std::vector<std::string>> prune_scope(sqlite::Connection& conn, std::string_view account_id,
                                             std::string_view scope_id, std::int64_t since) {
    auto stmt = conn.prepare(kPruneScopeSql);
    TSR_TRY(stmt);
    TSR_TRY(stmt->bind_text(1, account_id));
    TSR_TRY(stmt->bind_text(2, scope_id));
    TSR_TRY(stmt->bind_int64(3, since));
    std::vector<std::string> removed;
    for (;;) {
        auto row = stmt->step();
        TSR_TRY(row);
        if (!*row) break;
        auto id = sqlite::read_text_column(*stmt, 0);
        TSR_TRY(id);
        removed.push_back(std::move(id).value());
    }
    // RETURNING promises no row order, so the ids are sorted for a stable result.
    std::sort(removed.begin(), removed.end());
    return removed;
}

Status mark_unscoped_items_deleted(sqlite::Connection& conn, std::string_view account_id,
                                   const std::vector<std::string>& item_ids, std::string_view now) {
    if (item_ids.empty()) return Ok();
    // A member row left in any scope keeps the item. Items already deleted keep their
    // `updated_at`, so a repeated id changes nothing.
    auto stmt = conn.prepare(
        "UPDATE items SET is_deleted = 1, updated_at = ?2\n"
        "WHERE account_id = ?1 AND id = ?3 AND is_deleted = 0\n"
        "  AND NOT EXISTS (SELECT 1 FROM item_scopes WHERE item_id = ?3)");
    TSR_TRY(stmt);
    TSR_TRY(stmt->bind_text(1, account_id));
    TSR_TRY(stmt->bind_text(2, now));
    for (const auto& id : item_ids) {
        TSR_TRY(stmt->bind_text(3, id));
        TSR_TRY(stmt->run());
        // The reset readies the statement for the next id; ?1 and ?2 are bound once and must
        // survive it.
        stmt->reset();
    }
    return Ok();
}

}  // namespace tessarka::repositories
