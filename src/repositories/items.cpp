#include "repositories/items.h"

#include <sqlite3.h>

#include <limits>
#include <string>

#include "repositories/column_reads.h"
#include "repositories/record_columns.h"

namespace tessarka::repositories {

using records::LocalItemRecord;

const std::string kItemColumns = column_list(records::kItemFields);

namespace {

constexpr std::string_view kAccountMismatch = "item account_id does not match request accountId";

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
    return select_items(
        "FROM items\n"
        "WHERE account_id = ?1 AND library_id = ?2 AND is_deleted = 0\n"
        "ORDER BY updated_at DESC, created_at DESC, title ASC\n"
        "LIMIT ?3 OFFSET ?4");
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
    // Two statements serve the whole call, prepared at the first record and reset after each: an
    // import writes many thousands of items, and preparing them costs several times more than
    // running them. They are finalised before the call returns, whatever the outcome.
    //
    // Each record is first written with the plain INSERT of the upsert's columns; only when its id
    // is taken (the primary key's own refusal, raised before anything is written) does the upsert
    // run for it. The result is the upsert's in every case, but a new item (every item of an
    // import) costs a plain insert: the upsert's DO UPDATE assigns the foreign-key column
    // library_id, which makes SQLite keep a statement journal for every row it runs on. The
    // upsert is prepared first, so that a database it cannot be prepared on answers its text.
    std::optional<sqlite::Statement> upsert;
    std::optional<sqlite::Statement> insert;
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
        }
        TSR_TRY(bind_record(*insert, r, records::kItemFields));
        auto inserted = insert->run();
        const bool id_taken =
            !inserted.ok() && sqlite3_extended_errcode(conn.handle()) == SQLITE_CONSTRAINT_PRIMARYKEY;
        insert->reset();
        if (!id_taken) {
            TSR_TRY(inserted);
            continue;
        }
        TSR_TRY(bind_record(*upsert, r, records::kItemFields));
        TSR_TRY(upsert->run());
        upsert->reset();
    }
    return Ok();
}

Result<std::optional<LocalItemRecord>> get_item(sqlite::Connection& conn, std::string_view account_id,
                                                std::string_view item_id) {
    return account_row(conn,
                       select_items("FROM items\n"
                                    "WHERE account_id = ?1 AND id = ?2"),
                       account_id, item_id, map_item_row);
}

}  // namespace tessarka::repositories
