#include "db/migrations/migrations.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "tests/native/repositories/store_fixture.h"

using namespace tessarka;
using tessarka::testing::count;
using tessarka::testing::exec;

namespace {

// Records the text of every statement the connection runs.
class StatementTrace {
  public:
    explicit StatementTrace(sqlite::Connection& conn) : conn_(conn) {
        sqlite3_trace_v2(conn.handle(), SQLITE_TRACE_STMT, &StatementTrace::on_statement, this);
    }
    ~StatementTrace() { sqlite3_trace_v2(conn_.handle(), 0, nullptr, nullptr); }
    const std::vector<std::string>& statements() const { return statements_; }

  private:
    static int on_statement(unsigned, void* self, void* stmt, void*) {
        std::string sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
        sql.erase(0, sql.find_first_not_of(" \n"));
        static_cast<StatementTrace*>(self)->statements_.push_back(sql.substr(0, sql.find('\n')));
        return 0;
    }
    sqlite::Connection& conn_;
    std::vector<std::string> statements_;
};

std::string names(sqlite::Connection& conn, const std::string& type) {
    auto stmt = conn.prepare(
        "SELECT coalesce(group_concat(name, ' '), '') FROM (SELECT name FROM sqlite_master WHERE type = ?1 "
        "AND name NOT LIKE 'sqlite_%' ORDER BY name)");
    EXPECT_TRUE(stmt->bind_text(1, type).ok());
    EXPECT_TRUE(stmt->step().value());
    return sqlite::read_text_column(*stmt, 0).value_or("?");
}

struct MigrationTest : ::testing::Test {
    tessarka::testing::TempDir dir;
    sqlite::Connection conn = tessarka::testing::open_db(dir.path() / "t.db");
};

}  // namespace

TEST_F(MigrationTest, NewDatabaseReachesTheLatestVersionOneTransactionPerStep) {
    {
        StatementTrace trace(conn);
        ASSERT_TRUE(db::run_migrations(conn).ok());
        const auto& s = trace.statements();
        // The version query; then each step: BEGIN, its script's statements, its version, COMMIT
        // (version 1: 15 statements, version 2: 10).
        ASSERT_EQ(s.size(), 32u);
        EXPECT_EQ(s[0], "PRAGMA user_version");
        EXPECT_EQ(s[1], "BEGIN DEFERRED");
        EXPECT_EQ(s[2], "CREATE TABLE IF NOT EXISTS app_meta (");
        EXPECT_EQ(s[17], "PRAGMA user_version=1");
        EXPECT_EQ(s[18], "COMMIT");
        EXPECT_EQ(s[19], "BEGIN DEFERRED");
        EXPECT_EQ(s[20], "CREATE TABLE IF NOT EXISTS item_scopes (");
        EXPECT_EQ(s[30], "PRAGMA user_version=2");
        EXPECT_EQ(s[31], "COMMIT");
    }
    EXPECT_EQ(*db::read_schema_version(conn), 2);
    EXPECT_EQ(names(conn, "table"),
              "app_meta item_files item_scopes items libraries sync_queue zotero_import_jobs");
    EXPECT_EQ(names(conn, "index"),
              "idx_item_files_account_item idx_item_files_account_sha256 idx_item_scopes_item "
              "idx_items_account_doi idx_items_account_library idx_items_account_server "
              "idx_items_account_zotero idx_libraries_account_id idx_libraries_account_server_id "
              "idx_sync_queue_account_status");
    EXPECT_EQ(names(conn, "trigger"), "item_scopes_follow_item");
}

TEST_F(MigrationTest, TablesHaveTheirColumnsInOrder) {
    ASSERT_TRUE(db::run_migrations(conn).ok());
    const std::pair<const char*, const char*> tables[] = {
        {"app_meta", "key value updated_at"},
        {"libraries",
         "id account_id server_id name description origin sync_status local_version created_at "
         "updated_at server_updated_at raw_server_json"},
        {"items",
         "id account_id library_id server_id zotero_library_key zotero_item_key title authors_json year "
         "doi abstract_text item_type origin sync_status local_version is_deleted created_at updated_at "
         "server_updated_at raw_zotero_json raw_server_json"},
        {"item_scopes",
         "account_id scope_id item_id written_seq is_deleted origin title title_key authors_json year "
         "created_at updated_at"},
        {"item_files",
         "id account_id item_id file_role storage_type managed_rel_path original_source_path "
         "original_file_name mime_type file_size sha256 md5 availability_status copy_status "
         "remote_url oss_key created_at updated_at"},
        {"sync_queue",
         "id account_id entity_type entity_id action payload_json status retry_count last_error "
         "created_at updated_at"},
        {"zotero_import_jobs",
         "id account_id source_type source_path status imported_count skipped_count "
         "failed_count error_message created_at finished_at"},
    };
    for (const auto& [table, columns] : tables) {
        auto stmt = conn.prepare(std::string("SELECT group_concat(name, ' ') FROM pragma_table_info('") +
                                 table + "')");
        ASSERT_TRUE(stmt->step().value());
        EXPECT_EQ(*sqlite::read_text_column(*stmt, 0), columns) << table;
    }
}

TEST_F(MigrationTest, UpToDateDatabaseIsLeftAlone) {
    ASSERT_TRUE(db::run_migrations(conn).ok());
    exec(conn, "INSERT INTO app_meta (key, value, updated_at) VALUES ('k', 'v', 't')");
    StatementTrace trace(conn);
    ASSERT_TRUE(db::run_migrations(conn).ok());
    EXPECT_EQ(trace.statements(), std::vector<std::string>{"PRAGMA user_version"});
    EXPECT_EQ(count(conn, "SELECT count(*) FROM app_meta WHERE value = 'v'"), 1);
}

TEST_F(MigrationTest, StoredVersionsOutsideTheSteps) {
    struct Case {
        int stored;
        std::string error;  // empty: success
    } cases[] = {{5, ""}, {-1, "unsupported schema version: 0"}, {-3, "unsupported schema version: -2"}};
    for (const auto& c : cases) {
        exec(conn, "PRAGMA user_version=" + std::to_string(c.stored));
        auto r = db::run_migrations(conn);
        EXPECT_EQ(r.ok() ? "" : r.error(), c.error) << c.stored;
        EXPECT_EQ(*db::read_schema_version(conn), c.stored);
        EXPECT_EQ(names(conn, "table"), "") << c.stored;
    }
}

TEST_F(MigrationTest, ExistingTablesAreKeptAndTheVersionSet) {
    exec(conn, std::string(db::kSchemaV1));
    exec(conn, "INSERT INTO app_meta (key, value, updated_at) VALUES ('k', 'v', 't')");
    ASSERT_TRUE(db::run_migrations(conn).ok());
    EXPECT_EQ(*db::read_schema_version(conn), db::kLatestSchemaVersion);
    EXPECT_EQ(count(conn, "SELECT count(*) FROM app_meta"), 1);
}

// A database of version 1 (an earlier build's, with its listing indexes on `items`), its items in
// several scopes: My Library, two collections, one of them also holding a deleted item and an item
// of another account.
constexpr const char* kVersionOneRows = R"sql(
CREATE INDEX idx_items_listing_title ON items(account_id, library_id, trim(title) COLLATE NOCASE)
    WHERE is_deleted = 0;
CREATE INDEX idx_items_account_library_page
    ON items(account_id, library_id, is_deleted, updated_at DESC, created_at DESC, title);
PRAGMA user_version=1;
INSERT INTO libraries (id, account_id, name, origin, sync_status) VALUES
  ('__root__', 'u1', 'My Library', 'server', 'synced'), ('col-1', 'u1', 'Graphs', 'server', 'synced'),
  ('col-2', 'u1', 'Vision', 'server', 'synced');
INSERT INTO items (id, account_id, library_id, title, authors_json, year, origin, sync_status, server_id,
                   is_deleted, created_at, updated_at) VALUES
  ('zotero:1:A', 'u1', '__root__', 'Imported', '["Ada"]', '2001', 'zotero', 'pending_upload', NULL, 0,
   '2020-01-01', '2024-01-01'),
  ('srv-1', 'u1', '__root__', 'Root paper', NULL, '2010', 'server', 'synced', 'srv-1', 0, '2020-02-01',
   '2024-02-01'),
  ('srv-2', 'u1', 'col-1', 'Graph paper', '["Bob"]', NULL, 'server', 'synced', 'srv-2', 0, NULL, '2024-03-01'),
  ('srv-3', 'u1', 'col-2', ' Vision paper ', NULL, '1999', 'server', 'synced', 'srv-3', 0, '2020-03-01', NULL),
  ('srv-4', 'u1', 'col-2', 'Deleted paper', NULL, '1999', 'server', 'synced', 'srv-4', 1, '2020-03-01',
   '2024-04-01'),
  ('srv-5', 'u2', 'col-2', 'Of another account', NULL, NULL, 'server', 'synced', 'srv-5', 0, NULL, NULL);
)sql";

std::string scope_rows(sqlite::Connection& conn) {
    auto stmt = conn.prepare(
        "SELECT coalesce(group_concat(row, '; '), '') FROM (SELECT scope_id || ' ' || item_id || ' ' || "
        "account_id || ' ' || is_deleted || ' ' || origin || ' ' || coalesce(title, '-') || ' [' || "
        "coalesce(title_key, '-') || '] ' || coalesce(authors_json, '-') || ' ' || coalesce(year, '-') || ' "
        "' || coalesce(created_at, '-') || ' "
        "' "
        "|| coalesce(updated_at, '-') || ' ' || written_seq AS row FROM item_scopes ORDER BY scope_id, "
        "item_id)");
    EXPECT_TRUE(stmt->step().value());
    return sqlite::read_text_column(*stmt, 0).value_or("?");
}

TEST_F(MigrationTest, AVersionOneDatabaseKeepsEveryItemInItsScope) {
    exec(conn, std::string(db::kSchemaV1));
    exec(conn, kVersionOneRows);
    {
        StatementTrace trace(conn);
        ASSERT_TRUE(db::run_migrations(conn).ok());
        // One step, in one transaction.
        const auto& s = trace.statements();
        ASSERT_EQ(s.size(), 14u);
        EXPECT_EQ(s[1], "BEGIN DEFERRED");
        EXPECT_EQ(s[12], "PRAGMA user_version=2");
        EXPECT_EQ(s[13], "COMMIT");
    }
    EXPECT_EQ(*db::read_schema_version(conn), 2);
    // Each item is a member of the scope of its library id, with its listed columns copied.
    EXPECT_EQ(scope_rows(conn),
              "__root__ srv-1 u1 0 server Root paper [Root paper] - 2010 2020-02-01 2024-02-01 0; "
              "__root__ zotero:1:A u1 0 zotero Imported [Imported] [\"Ada\"] 2001 2020-01-01 2024-01-01 0; "
              "col-1 srv-2 u1 0 server Graph paper [Graph paper] [\"Bob\"] - - 2024-03-01 0; "
              "col-2 srv-3 u1 0 server  Vision paper  [Vision paper] - 1999 2020-03-01 - 0; "
              "col-2 srv-4 u1 1 server Deleted paper [Deleted paper] - 1999 2020-03-01 2024-04-01 0; "
              "col-2 srv-5 u2 0 server Of another account [Of another account] - - - - 0");
    EXPECT_EQ(count(conn, "SELECT count(*) FROM items"), 6);
    // The earlier build's listing indexes on `items` are gone; the copies follow their item.
    EXPECT_EQ(count(conn,
                    "SELECT count(*) FROM sqlite_master WHERE name IN ('idx_items_listing_title', "
                    "'idx_items_account_library_page')"),
              0);
    exec(conn, "UPDATE items SET title = ' Renamed', is_deleted = 1 WHERE id = 'srv-3'");
    EXPECT_EQ(count(conn,
                    "SELECT count(*) FROM item_scopes WHERE item_id = 'srv-3' AND title = ' Renamed' AND "
                    "title_key = 'renamed' AND is_deleted = 1"),
              1);
}

TEST_F(MigrationTest, AFailingStepKeepsTheEarlierVersionWhole) {
    exec(conn, std::string(db::kSchemaV1));
    exec(conn, kVersionOneRows);
    // A table of that name without the copied columns: the step stops at its first INSERT.
    exec(conn, "CREATE TABLE item_scopes (account_id TEXT, scope_id TEXT, item_id TEXT)");
    auto r = db::run_migrations(conn);
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().find("written_seq"), std::string::npos) << r.error();
    EXPECT_TRUE(conn.is_autocommit());
    EXPECT_EQ(*db::read_schema_version(conn), 1);
    EXPECT_EQ(names(conn, "trigger"), "");
    EXPECT_EQ(count(conn, "SELECT count(*) FROM item_scopes"), 0);
    EXPECT_EQ(count(conn, "SELECT count(*) FROM sqlite_master WHERE name = 'idx_items_listing_title'"), 1);
}

TEST_F(MigrationTest, FailingScriptRollsBackEverything) {
    // Every column of `items` but `doi`: the script stops at the index on it.
    exec(conn,
         "CREATE TABLE items (id TEXT PRIMARY KEY, account_id TEXT, library_id TEXT, server_id TEXT, "
         "zotero_library_key TEXT, zotero_item_key TEXT)");
    auto r = db::run_migrations(conn);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().rfind("no such column: doi in \nCREATE INDEX IF NOT EXISTS idx_items_account_doi ON "
                              "items(account_id, doi);",
                              0),
              0u)
        << r.error();
    EXPECT_NE(r.error().find(" at offset "), std::string::npos);
    EXPECT_TRUE(conn.is_autocommit());
    EXPECT_EQ(*db::read_schema_version(conn), 0);
    EXPECT_EQ(names(conn, "table"), "items");
    EXPECT_EQ(names(conn, "index"), "");
}
