#include "repositories/items.h"

#include <sqlite3.h>

#include <limits>
#include <string>

#include "repositories/column_reads.h"

namespace tessarka::repositories {

using records::LocalItemRecord;

const std::string_view kItemColumns =
    "id, account_id, library_id, server_id, zotero_library_key, zotero_item_key,\n"
    "    title, authors_json, year, doi, abstract_text, item_type, origin, sync_status,\n"
    "    local_version, is_deleted, created_at, updated_at, server_updated_at,\n"
    "    raw_zotero_json, raw_server_json";

namespace {

constexpr std::string_view kUpsertSql =
    "INSERT INTO items (\n"
    "    id, account_id, library_id, server_id, zotero_library_key, zotero_item_key,\n"
    "    title, authors_json, year, doi, abstract_text, item_type, origin, sync_status,\n"
    "    local_version, is_deleted, created_at, updated_at, server_updated_at,\n"
    "    raw_zotero_json, raw_server_json\n"
    ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, "
    "?21)\n"
    "ON CONFLICT(id) DO UPDATE SET\n"
    "    account_id = excluded.account_id,\n"
    "    library_id = excluded.library_id,\n"
    "    server_id = excluded.server_id,\n"
    "    zotero_library_key = excluded.zotero_library_key,\n"
    "    zotero_item_key = excluded.zotero_item_key,\n"
    "    title = excluded.title,\n"
    "    authors_json = excluded.authors_json,\n"
    "    year = excluded.year,\n"
    "    doi = excluded.doi,\n"
    "    abstract_text = excluded.abstract_text,\n"
    "    item_type = excluded.item_type,\n"
    "    origin = excluded.origin,\n"
    "    sync_status = excluded.sync_status,\n"
    "    local_version = excluded.local_version,\n"
    "    is_deleted = excluded.is_deleted,\n"
    "    created_at = excluded.created_at,\n"
    "    updated_at = excluded.updated_at,\n"
    "    server_updated_at = excluded.server_updated_at,\n"
    "    raw_zotero_json = excluded.raw_zotero_json,\n"
    "    raw_server_json = excluded.raw_server_json";

constexpr std::string_view kAccountMismatch = "item account_id does not match request accountId";

std::string select_items(std::string_view rest) {
    return select_columns(kItemColumns, rest);
}

Status bind_item(sqlite::Statement& stmt, std::string_view account_id, const LocalItemRecord& r) {
    TSR_TRY(stmt.bind_borrowed_text(1, r.id));
    TSR_TRY(stmt.bind_borrowed_text(2, account_id));
    TSR_TRY(stmt.bind_borrowed_text(3, r.library_id));
    TSR_TRY(stmt.bind_borrowed_optional_text(4, r.server_id));
    TSR_TRY(stmt.bind_borrowed_optional_text(5, r.zotero_library_key));
    TSR_TRY(stmt.bind_borrowed_optional_text(6, r.zotero_item_key));
    TSR_TRY(stmt.bind_borrowed_optional_text(7, r.title));
    TSR_TRY(stmt.bind_borrowed_optional_text(8, r.authors_json));
    TSR_TRY(stmt.bind_borrowed_optional_text(9, r.year));
    TSR_TRY(stmt.bind_borrowed_optional_text(10, r.doi));
    TSR_TRY(stmt.bind_borrowed_optional_text(11, r.abstract_text));
    TSR_TRY(stmt.bind_borrowed_optional_text(12, r.item_type));
    TSR_TRY(stmt.bind_borrowed_text(13, r.origin));
    TSR_TRY(stmt.bind_borrowed_text(14, r.sync_status));
    TSR_TRY(stmt.bind_int64(15, r.local_version));
    TSR_TRY(stmt.bind_int64(16, r.is_deleted ? 1 : 0));
    TSR_TRY(stmt.bind_borrowed_optional_text(17, r.created_at));
    TSR_TRY(stmt.bind_borrowed_optional_text(18, r.updated_at));
    TSR_TRY(stmt.bind_borrowed_optional_text(19, r.server_updated_at));
    TSR_TRY(stmt.bind_borrowed_optional_text(20, r.raw_zotero_json));
    TSR_TRY(stmt.bind_borrowed_optional_text(21, r.raw_server_json));
    return Ok();
}

}  // namespace

Result<LocalItemRecord> map_item_row(const sqlite::Statement& stmt) {
    using namespace sqlite;
    LocalItemRecord r;
    std::int64_t is_deleted = 0;
    TSR_READ_COLUMN(r.id, read_text_column(stmt, 0));
    TSR_READ_COLUMN(r.account_id, read_text_column(stmt, 1));
    TSR_READ_COLUMN(r.library_id, read_text_column(stmt, 2));
    TSR_READ_COLUMN(r.server_id, read_optional_text_column(stmt, 3));
    TSR_READ_COLUMN(r.zotero_library_key, read_optional_text_column(stmt, 4));
    TSR_READ_COLUMN(r.zotero_item_key, read_optional_text_column(stmt, 5));
    TSR_READ_COLUMN(r.title, read_optional_text_column(stmt, 6));
    TSR_READ_COLUMN(r.authors_json, read_optional_text_column(stmt, 7));
    TSR_READ_COLUMN(r.year, read_optional_text_column(stmt, 8));
    TSR_READ_COLUMN(r.doi, read_optional_text_column(stmt, 9));
    TSR_READ_COLUMN(r.abstract_text, read_optional_text_column(stmt, 10));
    TSR_READ_COLUMN(r.item_type, read_optional_text_column(stmt, 11));
    TSR_READ_COLUMN(r.origin, read_text_column(stmt, 12));
    TSR_READ_COLUMN(r.sync_status, read_text_column(stmt, 13));
    TSR_READ_COLUMN(r.local_version, read_integer_column(stmt, 14));
    TSR_READ_COLUMN(is_deleted, read_integer_column(stmt, 15));
    TSR_READ_COLUMN(r.created_at, read_optional_text_column(stmt, 16));
    TSR_READ_COLUMN(r.updated_at, read_optional_text_column(stmt, 17));
    TSR_READ_COLUMN(r.server_updated_at, read_optional_text_column(stmt, 18));
    TSR_READ_COLUMN(r.raw_zotero_json, read_optional_text_column(stmt, 19));
    TSR_READ_COLUMN(r.raw_server_json, read_optional_text_column(stmt, 20));
    r.is_deleted = is_deleted != 0;
    return r;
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
            auto prepared = conn.prepare(kUpsertSql);
            TSR_TRY(prepared);
            upsert.emplace(std::move(prepared).value());
            auto plain = conn.prepare(kUpsertSql.substr(0, kUpsertSql.find("\nON CONFLICT")));
            TSR_TRY(plain);
            insert.emplace(std::move(plain).value());
        }
        TSR_TRY(bind_item(*insert, account_id, r));
        auto inserted = insert->run();
        const bool id_taken =
            !inserted.ok() && sqlite3_extended_errcode(conn.handle()) == SQLITE_CONSTRAINT_PRIMARYKEY;
        insert->reset();
        if (!id_taken) {
            TSR_TRY(inserted);
            continue;
        }
        TSR_TRY(bind_item(*upsert, account_id, r));
        TSR_TRY(upsert->run());
        upsert->reset();
    }
    return tx->commit();
}

Result<std::optional<LocalItemRecord>> get_item(sqlite::Connection& conn, std::string_view account_id,
                                                std::string_view item_id) {
    return account_row(conn,
                       select_items("FROM items\n"
                                    "WHERE account_id = ?1 AND id = ?2"),
                       account_id, item_id, map_item_row);
}

}  // namespace tessarka::repositories
