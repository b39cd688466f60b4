#include "db/migrations/migrations.h"

#include <fmt/format.h>

#include <array>
#include <optional>
#include <string>

namespace tessarka::db {

const std::string_view kSchemaV1 = R"sql(
CREATE TABLE IF NOT EXISTS app_meta (
    key TEXT PRIMARY KEY,
    value TEXT,
    updated_at TEXT NOT NULL
);

CREATE TABLE IF NOT EXISTS libraries (
    id TEXT PRIMARY KEY,
    account_id TEXT NOT NULL,
    server_id TEXT,
    name TEXT NOT NULL,
    description TEXT,
    origin TEXT NOT NULL,
    sync_status TEXT NOT NULL,
    local_version INTEGER NOT NULL DEFAULT 1,
    created_at TEXT,
    updated_at TEXT,
    server_updated_at TEXT,
    raw_server_json TEXT
);
CREATE INDEX IF NOT EXISTS idx_libraries_account_id ON libraries(account_id);
CREATE INDEX IF NOT EXISTS idx_libraries_account_server_id ON libraries(account_id, server_id);

CREATE TABLE IF NOT EXISTS items (
    id TEXT PRIMARY KEY,
    account_id TEXT NOT NULL,
    library_id TEXT NOT NULL,
    server_id TEXT,
    zotero_library_key TEXT,
    zotero_item_key TEXT,
    title TEXT,
    authors_json TEXT,
    year TEXT,
    doi TEXT,
    abstract_text TEXT,
    item_type TEXT,
    origin TEXT NOT NULL,
    sync_status TEXT NOT NULL,
    local_version INTEGER NOT NULL DEFAULT 1,
    is_deleted INTEGER NOT NULL DEFAULT 0,
    created_at TEXT,
    updated_at TEXT,
    server_updated_at TEXT,
    raw_zotero_json TEXT,
    raw_server_json TEXT,
    FOREIGN KEY (library_id) REFERENCES libraries(id)
);
CREATE INDEX IF NOT EXISTS idx_items_account_library ON items(account_id, library_id);
CREATE INDEX IF NOT EXISTS idx_items_account_server ON items(account_id, server_id);
CREATE INDEX IF NOT EXISTS idx_items_account_zotero ON items(account_id, zotero_library_key, zotero_item_key);
CREATE INDEX IF NOT EXISTS idx_items_account_doi ON items(account_id, doi);

CREATE TABLE IF NOT EXISTS item_files (
    id TEXT PRIMARY KEY,
    account_id TEXT NOT NULL,
    item_id TEXT NOT NULL,
    file_role TEXT NOT NULL DEFAULT 'primary_pdf',
    storage_type TEXT NOT NULL DEFAULT 'managed_local',
    managed_rel_path TEXT NOT NULL,
    original_source_path TEXT,
    original_file_name TEXT,
    mime_type TEXT,
    file_size INTEGER,
    sha256 TEXT NOT NULL,
    md5 TEXT,
    availability_status TEXT NOT NULL,
    copy_status TEXT NOT NULL,
    remote_url TEXT,
    oss_key TEXT,
    created_at TEXT,
    updated_at TEXT,
    FOREIGN KEY (item_id) REFERENCES items(id)
);
CREATE INDEX IF NOT EXISTS idx_item_files_account_item ON item_files(account_id, item_id);
CREATE INDEX IF NOT EXISTS idx_item_files_account_sha256 ON item_files(account_id, sha256);

CREATE TABLE IF NOT EXISTS sync_queue (
    id TEXT PRIMARY KEY,
    account_id TEXT NOT NULL,
    entity_type TEXT NOT NULL,
    entity_id TEXT NOT NULL,
    action TEXT NOT NULL,
    payload_json TEXT,
    status TEXT NOT NULL,
    retry_count INTEGER NOT NULL DEFAULT 0,
    last_error TEXT,
    created_at TEXT,
    updated_at TEXT
);
CREATE INDEX IF NOT EXISTS idx_sync_queue_account_status ON sync_queue(account_id, status);

CREATE TABLE IF NOT EXISTS zotero_import_jobs (
    id TEXT PRIMARY KEY,
    account_id TEXT NOT NULL,
    source_type TEXT NOT NULL,
    source_path TEXT,
    status TEXT NOT NULL,
    imported_count INTEGER NOT NULL DEFAULT 0,
    skipped_count INTEGER NOT NULL DEFAULT 0,
    failed_count INTEGER NOT NULL DEFAULT 0,
    error_message TEXT,
    created_at TEXT,
    finished_at TEXT
);
)sql";

// Version 2: the scopes that list each item. A row of `item_scopes` says that the scope (My Library,
// "__root__", or a collection, by its library id) lists the item; an item is in as many scopes as
// list it, and writing one scope never takes an item out of another. Each row keeps a copy of the
// item's columns that a scope's listing filters, orders and matches by (and `title_key`, the title
// as the listing orders it: trimmed, compared without ASCII case), so that a scope's listing reads
// its own rows in the order of its own indexes, from the indexes alone; the trigger keeps the
// copies equal to the item's columns whenever one of them changes. `written_seq` tells when the row was last
// written (the store's write stamp, in app_meta): a scope's whole listing, once read to its end, removes the
// rows of that scope that were not written since it began. Every item of version 1 stays in the scope it had
// (its library id). The listing's indexes on `items` of the earlier build go: the listing reads `item_scopes`
// now.
const std::string_view kSchemaV2 = R"sql(
CREATE TABLE IF NOT EXISTS item_scopes (
    account_id TEXT NOT NULL,
    scope_id TEXT NOT NULL,
    item_id TEXT NOT NULL,
    written_seq INTEGER NOT NULL DEFAULT 0,
    is_deleted INTEGER NOT NULL DEFAULT 0,
    origin TEXT NOT NULL,
    title TEXT,
    title_key TEXT COLLATE NOCASE,
    authors_json TEXT,
    year TEXT,
    created_at TEXT,
    updated_at TEXT,
    PRIMARY KEY (account_id, scope_id, item_id),
    FOREIGN KEY (item_id) REFERENCES items(id)
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS idx_item_scopes_item ON item_scopes(item_id);

CREATE TRIGGER IF NOT EXISTS item_scopes_follow_item
AFTER UPDATE OF account_id, is_deleted, origin, title, authors_json, year, created_at, updated_at ON items
WHEN OLD.account_id IS NOT NEW.account_id OR OLD.is_deleted IS NOT NEW.is_deleted
  OR OLD.origin IS NOT NEW.origin OR OLD.title IS NOT NEW.title OR OLD.authors_json IS NOT NEW.authors_json
  OR OLD.year IS NOT NEW.year OR OLD.created_at IS NOT NEW.created_at OR OLD.updated_at IS NOT NEW.updated_at
BEGIN
    UPDATE item_scopes SET account_id = NEW.account_id, is_deleted = NEW.is_deleted, origin = NEW.origin,
        title = NEW.title, title_key = trim(NEW.title), authors_json = NEW.authors_json, year = NEW.year,
        created_at = NEW.created_at, updated_at = NEW.updated_at
    WHERE item_id = NEW.id;
END;

INSERT INTO item_scopes (account_id, scope_id, item_id, written_seq, is_deleted, origin, title,
                         title_key, authors_json, year, created_at, updated_at)
    SELECT account_id, library_id, id, 0, is_deleted, origin, title, trim(title), authors_json, year,
           created_at, updated_at
    FROM items;

DROP INDEX IF EXISTS idx_items_account_library_page;
DROP INDEX IF EXISTS idx_items_listing_server;
DROP INDEX IF EXISTS idx_items_listing_title;
DROP INDEX IF EXISTS idx_items_listing_year;
DROP INDEX IF EXISTS idx_items_listing_added;
DROP INDEX IF EXISTS idx_items_listing_text;
)sql";

const std::string_view kSpeedIndexes = R"sql(
CREATE INDEX IF NOT EXISTS idx_item_scopes_updated
    ON item_scopes(account_id, scope_id, is_deleted, updated_at DESC, created_at DESC, title, item_id, origin);
CREATE INDEX IF NOT EXISTS idx_item_scopes_title
    ON item_scopes(account_id, scope_id, is_deleted, title_key, item_id, origin);
CREATE INDEX IF NOT EXISTS idx_item_scopes_year ON item_scopes(account_id, scope_id, is_deleted, year, item_id, origin);
CREATE INDEX IF NOT EXISTS idx_item_scopes_added
    ON item_scopes(account_id, scope_id, is_deleted, created_at, item_id, origin);
CREATE INDEX IF NOT EXISTS idx_item_scopes_mirror
    ON item_scopes(account_id, scope_id, written_seq) WHERE origin = 'server';
CREATE INDEX IF NOT EXISTS idx_items_deleted ON items(account_id, id) WHERE is_deleted = 1;
)sql";

namespace {

// The step of each version, or nothing when the version has none.
std::optional<std::string_view> migration_step(std::int64_t version) {
    if (version == 1) return kSchemaV1;
    if (version == 2) return kSchemaV2;
    return std::nullopt;
}

Status apply_step(sqlite::Connection& conn, std::int64_t version, std::string_view script) {
    auto tx = sqlite::Transaction::begin(conn);
    TSR_TRY(tx);
    // The schema and the new version become visible together at COMMIT; any failure before it
    // rolls back when `tx` goes out of scope.
    TSR_TRY(conn.execute_batch(script));
    TSR_TRY(conn.execute_batch("PRAGMA user_version=" + std::to_string(version)));
    return tx->commit();
}

}  // namespace

Result<std::int32_t> read_schema_version(sqlite::Connection& conn) {
    auto stmt = conn.prepare("PRAGMA user_version");
    TSR_TRY(stmt);
    auto row = stmt->step();
    TSR_TRY(row);
    if (!*row) return Err(std::string(sqlite::kNoRowsText));
    return sqlite::read_int32_column(*stmt, 0);
}

Status run_migrations(sqlite::Connection& conn) {
    auto current = read_schema_version(conn);
    TSR_TRY(current);
    for (std::int64_t v = std::int64_t{*current} + 1; v <= kLatestSchemaVersion; ++v) {
        auto step = migration_step(v);
        if (!step) return Err(fmt::format("unsupported schema version: {}", v));
        TSR_TRY(apply_step(conn, v, *step));
    }
    return Ok();
}

Status ensure_speed_indexes(sqlite::Connection& conn) {
    auto current = read_schema_version(conn);
    TSR_TRY(current);
    if (*current != kLatestSchemaVersion) return Ok();
    return conn.execute_batch(kSpeedIndexes);
}

}  // namespace tessarka::db
