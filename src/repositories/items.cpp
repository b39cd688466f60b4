#include "repositories/items.h"

#include <sqlite3.h>

#include <limits>
#include <string>

#include "repositories/column_reads.h"
#include "repositories/record_columns.h"
#include "repositories/scopes.h"

namespace tessarka::repositories {

using records::LocalItemRecord;

const std::string kItemColumns = column_list(records::kItemFields);

namespace {

constexpr std::string_view kAccountMismatch = "item account_id does not match request accountId";

// Makes the item a member of the scope of its library id, stamped: a new member row copies the
// item's listed columns; an existing one only takes the stamp (its copies follow the item through
// the schema's trigger).
constexpr std::string_view kMembershipSql =
    "INSERT INTO item_scopes (account_id, scope_id, item_id, written_seq, is_deleted, origin, title,\n"
    "                         title_key, authors_json, year, created_at, updated_at)\n"
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, trim(?7), ?8, ?9, ?10, ?11)\n"
    "ON CONFLICT (account_id, scope_id, item_id) DO UPDATE SET written_seq = excluded.written_seq";

Status bind_membership(sqlite::Statement& stmt, const LocalItemRecord& r, std::int64_t stamp) {
    TSR_TRY(stmt.bind_borrowed_text(1, r.account_id));
    TSR_TRY(stmt.bind_borrowed_text(2, r.library_id));
    TSR_TRY(stmt.bind_borrowed_text(3, r.id));
    TSR_TRY(stmt.bind_int64(4, stamp));
    TSR_TRY(stmt.bind_int64(5, r.is_deleted ? 1 : 0));
    TSR_TRY(stmt.bind_borrowed_text(6, r.origin));
    TSR_TRY(stmt.bind_borrowed_optional_text(7, r.title));
    TSR_TRY(stmt.bind_borrowed_optional_text(8, r.authors_json));
    TSR_TRY(stmt.bind_borrowed_optional_text(9, r.year));
    TSR_TRY(stmt.bind_borrowed_optional_text(10, r.created_at));
    return stmt.bind_borrowed_optional_text(11, r.updated_at);
}

std::string select_items(std::string_view rest) {
    return select_columns(kItemColumns, rest);
}

}  // namespace

Result<LocalItemRecord> map_item_row(const sqlite::Statement& stmt) {
    return map_record_row<LocalItemRecord>(stmt, records::kItemFields);
}

Result<std::vector<LocalItemRecord>> collect_item_rows(sqlite::Statement& stmt) {
    return collect_rows(stmt, map_item_row);
}

std::string item_page_sql() {
    // The page's item ids from the scope's member rows, in the order of their index, then the
    // items' rows in the same order.
    return select_items(
        "FROM items\n"
        "WHERE id IN (SELECT item_id FROM item_scopes\n"
        "  WHERE account_id = ?1 AND scope_id = ?2 AND is_deleted = 0\n"
        "  ORDER BY updated_at DESC, created_at DESC, title ASC, item_id ASC\n"
        "  LIMIT ?3 OFFSET ?4)\n"
        "ORDER BY updated_at DESC, created_at DESC, title ASC, id ASC");
}

Result<std::vector<LocalItemRecord>> list_item_page(sqlite::Connection& conn, std::string_view account_id,
                                                    std::string_view library_id, std::uint32_t page,
                                                    std::uint32_t page_size) {
    const std::uint64_t limit = page_size == 0 ? 1 : page_size;
    const std::uint64_t index = page == 0 ? 0 : std::uint64_t{page} - 1;
    // Up to (2^32 - 1)^2: computed unsigned, then clamped so that a huge page answers an empty page.
    const std::uint64_t offset = index * limit;
    const auto max_i64 = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    auto stmt = conn.prepare(item_page_sql());
    TSR_TRY(stmt);
    TSR_TRY(stmt->bind_text(1, account_id));
    TSR_TRY(stmt->bind_text(2, library_id));
    TSR_TRY(stmt->bind_int64(3, static_cast<std::int64_t>(limit)));
    TSR_TRY(stmt->bind_int64(4, static_cast<std::int64_t>(offset > max_i64 ? max_i64 : offset)));
    return collect_item_rows(*stmt);
}

Status upsert_items(sqlite::Connection& conn, std::string_view account_id,
                    const std::vector<LocalItemRecord>& records) {
    auto tx = sqlite::Transaction::begin(conn);
    TSR_TRY(tx);
    TSR_TRY(write_items(conn, account_id, records));
    return tx->commit();
}

Status write_items(sqlite::Connection& conn, std::string_view account_id,
                   const std::vector<LocalItemRecord>& records) {
    if (records.empty()) return Ok();
    auto stamp = current_scope_stamp(conn);
    TSR_TRY(stamp);
    return write_items(conn, account_id, records, *stamp);
}

Status write_items(sqlite::Connection& conn, std::string_view account_id,
                   const std::vector<LocalItemRecord>& records, std::int64_t stamp) {
    // Three statements serve the whole call, prepared at the first record and reset after each: an
    // import writes many thousands of items, and preparing them costs several times more than
    // running them. They are finalised before the call returns, whatever the outcome.
    //
    // Each record is first written with the plain INSERT of the upsert's columns; only when its id
    // is taken (the primary key's own refusal, raised before anything is written) does the upsert
    // run for it. The result is the upsert's in every case, but a new item (every item of an
    // import) costs a plain insert: the upsert's DO UPDATE assigns the foreign-key column
    // library_id, which makes SQLite keep a statement journal for every row it runs on. The
    // upsert is prepared first, so that a database it cannot be prepared on answers its text.
    // Then the item joins the scope of its library id.
    std::optional<sqlite::Statement> upsert;
    std::optional<sqlite::Statement> insert;
    std::optional<sqlite::Statement> member;
    for (const auto& r : records) {
        // Checked before the record's statement, so a record of another account is never written.
        if (r.account_id != account_id) return Err(std::string(kAccountMismatch));
        if (!upsert) {
            auto prepared = conn.prepare(upsert_sql("items", records::kItemFields));
            TSR_TRY(prepared);
            upsert.emplace(std::move(prepared).value());
            auto plain = conn.prepare(insert_sql("items", records::kItemFields));
            TSR_TRY(plain);
            insert.emplace(std::move(plain).value());
            auto membership = conn.prepare(kMembershipSql);
            TSR_TRY(membership);
            member.emplace(std::move(membership).value());
        }
        TSR_TRY(bind_record(*insert, r, records::kItemFields));
        auto inserted = insert->run();
        const bool id_taken =
            !inserted.ok() && sqlite3_extended_errcode(conn.handle()) == SQLITE_CONSTRAINT_PRIMARYKEY;
        insert->reset();
        if (!id_taken) {
            TSR_TRY(inserted);
        } else {
            TSR_TRY(bind_record(*upsert, r, records::kItemFields));
            TSR_TRY(upsert->run());
            upsert->reset();
        }
        TSR_TRY(bind_membership(*member, r, stamp));
        TSR_TRY(member->run());
        member->reset();
    }
    return Ok();
}

Result<std::vector<std::string>> deleted_item_ids(sqlite::Connection& conn, std::string_view account_id) {
    auto stmt = conn.prepare("SELECT id FROM items WHERE account_id = ?1 AND is_deleted = 1 ORDER BY id");
    TSR_TRY(stmt);
    TSR_TRY(stmt->bind_text(1, account_id));
    return collect_rows(*stmt, [](const sqlite::Statement& row) { return sqlite::read_text_column(row, 0); });
}

Result<std::optional<LocalItemRecord>> get_item(sqlite::Connection& conn, std::string_view account_id,
                                                std::string_view item_id) {
    return account_row(conn,
                       select_items("FROM items\n"
                                    "WHERE account_id = ?1 AND id = ?2"),
                       account_id, item_id, map_item_row);
}

}  // namespace tessarka::repositories
