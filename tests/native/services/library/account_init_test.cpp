// init_account_db: the account's folders, its database created, migrated and its metadata recorded,
// and the temporary copies of the PDF store that a killed process left behind.
#include "services/library/account_init.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "records/answers.h"
#include "repositories/counts.h"
#include "repositories/items.h"
#include "repositories/meta.h"
#include "repositories/scopes.h"
#include "services/file_store/managed_pdf_store.h"
#include "services/file_store/stale_temp_files.h"
#include "support/time.h"
#include "tests/native/repositories/store_fixture.h"
#include "tests/native/temp_dir.h"

namespace tessarka::library {
namespace {

namespace fs = std::filesystem;
using tessarka::testing::count;
using tessarka::testing::exec;
using tessarka::testing::read_file;
using tessarka::testing::TempDir;
using tessarka::testing::write_file;

constexpr const char* kAccount = "u1";

std::string sha256_hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < size; ++i) {
        out += kDigits[digest[i] >> 4];
        out += kDigits[digest[i] & 15];
    }
    return out;
}

// The temporary files of the store folder, by the process that writes them.
std::vector<std::string> temp_files(const fs::path& files_dir, std::optional<std::int64_t> writer = {}) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(files_dir)) {
        const std::string name = e.path().filename().string();
        if (!name.starts_with(".incoming-")) continue;
        const auto w = file_store::temp_file_writer(name);
        if (!writer || (w && w->pid == *writer)) names.push_back(name);
    }
    return names;
}

// Every managed file holds the content its name gives.
void expect_managed_files_intact(const fs::path& files_dir, std::size_t count) {
    std::size_t seen = 0;
    for (const auto& e : fs::directory_iterator(files_dir)) {
        const std::string name = e.path().filename().string();
        if (name.starts_with(".")) continue;
        ++seen;
        EXPECT_EQ(sha256_hex(read_file(e.path())) + ".pdf", name);
    }
    EXPECT_EQ(seen, count);
}

// A process killed in the middle of a batch leaves its temporary copies; while it runs they stay,
// and the next initialisation of the account removes them, leaving every managed file as it was.
TEST(InitAccountDb, RemovesTheTemporaryCopiesOfAKilledBatch) {
    TempDir tmp;
    const db::AppDataDir app(tmp / "data");
    const fs::path files_dir = tmp.path() / "data" / "accounts" / kAccount / "files";
    fs::create_directories(tmp / "src");
    ASSERT_TRUE(init_account_db(app, kAccount).ok());

    std::vector<fs::path> sources;
    for (int i = 0; i < 6; ++i) {
        sources.push_back(tmp / "src" / ("p" + std::to_string(i) + ".pdf"));
        write_file(sources.back(), "%PDF-1.4 " + std::string(std::size_t(300000) * (i + 1), char('a' + i)));
    }
    // Two copies stored before the batch.
    ASSERT_TRUE(file_store::store_managed_pdf(app, kAccount, sources[0].string()).ok());
    ASSERT_TRUE(file_store::store_managed_pdf(app, kAccount, sources[1].string()).ok());

    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Copies every source (the first two again) into temporary files, then waits to be killed
        // before the batch names any of them.
        file_store::ManagedPdfBatch batch;
        for (const auto& source : sources) batch.add(app, kAccount, source.string());
        const char byte = 1;
        if (::write(ready[1], &byte, 1) != 1) ::_exit(2);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);

    // While the writer runs, its files are its own.
    const auto live = temp_files(files_dir, child);
    EXPECT_EQ(live.size(), 4u);  // the new contents; the two stored already need none
    EXPECT_TRUE(init_account_db(app, kAccount).ok());
    EXPECT_EQ(temp_files(files_dir, child), live);

    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    auto answer = init_account_db(app, kAccount);
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(temp_files(files_dir), std::vector<std::string>());
    expect_managed_files_intact(files_dir, 2);
}

WallTime at_seconds(std::int64_t s, std::int64_t ms = 0) {
    return WallTime(std::chrono::seconds(s) + std::chrono::milliseconds(ms));
}

std::string meta(sqlite::Connection& conn, const std::string& key) {
    auto v = repositories::get_meta_value(conn, key);
    if (!v.ok()) return "error: " + v.error();
    return v->value_or("absent");
}

struct AccountDbTest : ::testing::Test {
    TempDir tmp;
    fs::path app = tmp.path() / "data" / "com.corvane.search.prod";  // does not exist yet
};

TEST_F(AccountDbTest, UnknownAppFolderIsReportedAfterTheIdChecks) {
    const db::AppDataDir unknown = Err("unknown path");
    const std::pair<std::string, std::string> cases[] = {
        {"u1", "unknown path"}, {" ", "accountId is required"}, {"a/b", "invalid accountId"}};
    for (const auto& [id, text] : cases) EXPECT_EQ(init_account_db(unknown, id).error(), text);
}

TEST_F(AccountDbTest, InitialisationCreatesFoldersSchemaAndMetadata) {
    ScopedWallClock clock([] { return at_seconds(1700000000, 250); });
    auto status = init_account_db(app, " u1 ");
    ASSERT_TRUE(status.ok()) << status.error();
    const fs::path account = app / "accounts" / "u1";
    for (const char* sub : {"db", "files", "tmp"}) EXPECT_TRUE(fs::is_directory(account / sub)) << sub;
    EXPECT_EQ(records::to_json(*status), "{\"accountId\":\" u1 \",\"dbPath\":\"" +
                                             (account / "db" / "tessarka.db").string() +
                                             "\",\"filesDir\":\"" + (account / "files").string() +
                                             "\",\"initialized\":true,\"schemaVersion\":2}");

    auto conn = db::open_account_db(app, "u1");
    ASSERT_TRUE(conn.ok()) << conn.error();
    EXPECT_EQ(meta(*conn, "db_schema_version"), "2");
    EXPECT_EQ(meta(*conn, "db_initialized_at"), "2023-11-14T22:13:20.250+00:00");
    EXPECT_EQ(
        count(*conn, "SELECT count(*) FROM app_meta WHERE updated_at = '2023-11-14T22:13:20.250+00:00'"), 2);
}

TEST_F(AccountDbTest, SecondInitialisationRewritesOnlyTheMetadata) {
    std::int64_t now = 1700000000;
    ScopedWallClock clock([&] { return at_seconds(now); });
    auto first = init_account_db(app, "u1");
    ASSERT_TRUE(first.ok());
    {
        auto conn = db::open_account_db(app, "u1");
        exec(*conn,
             "INSERT INTO libraries (id, account_id, name, origin, sync_status) VALUES ('l', 'u1', 'n', "
             "'local', 's')");
    }
    now += 60;
    auto second = init_account_db(app, "u1");
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(records::to_json(*second), records::to_json(*first));
    auto conn = db::open_account_db(app, "u1");
    EXPECT_EQ(meta(*conn, "db_initialized_at"), "2023-11-14T22:14:20+00:00");
    EXPECT_EQ(count(*conn, "SELECT count(*) FROM app_meta WHERE updated_at = '2023-11-14T22:14:20+00:00'"),
              2);
    EXPECT_EQ(count(*conn, "SELECT count(*) FROM libraries"), 1);
}

TEST_F(AccountDbTest, HigherStoredVersionIsReported) {
    ASSERT_TRUE(init_account_db(app, "u1").ok());
    {
        auto conn = db::open_account_db(app, "u1");
        exec(*conn, "PRAGMA user_version=7");
    }
    auto status = init_account_db(app, "u1");
    ASSERT_TRUE(status.ok());
    EXPECT_EQ(status->schema_version, 7);
    auto conn = db::open_account_db(app, "u1");
    EXPECT_EQ(meta(*conn, "db_schema_version"), "7");
}

TEST_F(AccountDbTest, EveryConnectionCarriesTheAccountSettings) {
    ASSERT_TRUE(init_account_db(app, "u1").ok());
    auto conn = db::open_account_db(app, "u1");
    ASSERT_TRUE(conn.ok());
    EXPECT_EQ(count(*conn, "PRAGMA foreign_keys"), 1);
    EXPECT_EQ(count(*conn, "PRAGMA synchronous"), 1);  // NORMAL
    EXPECT_EQ(count(*conn, "PRAGMA temp_store"), 2);   // MEMORY
    auto mode = conn->prepare("PRAGMA journal_mode");
    ASSERT_TRUE(mode->step().value());
    EXPECT_EQ(*sqlite::read_text_column(*mode, 0), "wal");
    EXPECT_EQ(sqlite3_limit(conn->handle(), SQLITE_LIMIT_VARIABLE_NUMBER, -1), 32766);
    for (const char* sql : {"INSERT INTO items (id, account_id, library_id, origin, sync_status) VALUES "
                            "('i', 'u1', 'none', 'o', 's')",
                            "INSERT INTO item_files (id, account_id, item_id, managed_rel_path, sha256, "
                            "availability_status, copy_status) "
                            "VALUES ('f', 'u1', 'none', 'p', 'h', 'a', 'c')"}) {
        auto r = conn->execute_batch(sql);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), "FOREIGN KEY constraint failed");
    }
}

TEST_F(AccountDbTest, WhatStandsInTheWayOfTheFolders) {
    const fs::path account = app / "accounts" / "u1";
    // A file where the `files` folder belongs: the `db` folder is made, no database file.
    fs::create_directories(account);
    std::ofstream(account / "files") << "x";
    auto r = init_account_db(app, "u1");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "File exists (os error 17)");
    EXPECT_TRUE(fs::is_directory(account / "db"));
    EXPECT_FALSE(fs::exists(account / "db" / "tessarka.db"));
}

TEST_F(AccountDbTest, WhatStandsInThePlaceOfTheDatabaseFile) {
    const fs::path db_file = app / "accounts" / "u1" / "db" / "tessarka.db";
    fs::create_directories(db_file.parent_path());

    std::ofstream(db_file) << "this is not a database, just some text long enough to have a header";
    const auto size = fs::file_size(db_file);
    EXPECT_EQ(db::open_account_db(app, "u1").error(), "file is not a database");
    EXPECT_EQ(init_account_db(app, "u1").error(), "file is not a database");
    EXPECT_EQ(fs::file_size(db_file), size);

    fs::remove(db_file);
    EXPECT_EQ(db::open_account_db(app, "u1").error(), "account database is not initialized");
    fs::create_directory(db_file);
    EXPECT_EQ(db::open_account_db(app, "u1").error(), "unable to open database file: " + db_file.string());
}

std::string index_names(sqlite::Connection& conn) {
    auto stmt = conn.prepare(
        "SELECT coalesce(group_concat(name, ' '), '') FROM (SELECT name FROM sqlite_master WHERE type = "
        "'index' AND name NOT LIKE 'sqlite_%' ORDER BY name)");
    EXPECT_TRUE(stmt->step().value());
    return sqlite::read_text_column(*stmt, 0).value_or("?");
}

// The ten indexes of the schema and the six kept for speed, in name order.
constexpr const char* kSchemaAndSpeedIndexes =
    "idx_item_files_account_item idx_item_files_account_sha256 idx_item_scopes_added idx_item_scopes_item "
    "idx_item_scopes_mirror idx_item_scopes_title idx_item_scopes_updated idx_item_scopes_year "
    "idx_items_account_doi "
    "idx_items_account_library idx_items_account_server idx_items_account_zotero idx_items_deleted "
    "idx_libraries_account_id idx_libraries_account_server_id idx_sync_queue_account_status";

// Every step of the query plan of `sql`, one "detail" per line.
std::string query_plan(sqlite::Connection& conn, const std::string& sql) {
    auto stmt = conn.prepare("EXPLAIN QUERY PLAN " + sql);
    EXPECT_TRUE(stmt.ok()) << stmt.error();
    std::string plan;
    while (stmt->step().value()) plan += *sqlite::read_text_column(*stmt, 3) + "\n";
    return plan;
}

TEST_F(AccountDbTest, InitialisationAddsTheSpeedIndexesBesideTheSchema) {
    ASSERT_TRUE(init_account_db(app, "u1").ok());
    auto conn = db::open_account_db(app, "u1");
    EXPECT_EQ(index_names(*conn), kSchemaAndSpeedIndexes);
    EXPECT_EQ(*db::read_schema_version(*conn), 2);

    // A database of a build without an index (the index dropped) gets it at its next
    // initialisation, rows kept and the version unchanged.
    exec(*conn, "DROP INDEX idx_item_scopes_updated");
    exec(*conn,
         "INSERT INTO libraries (id, account_id, name, origin, sync_status) VALUES ('l', 'u1', 'n', "
         "'local', 's')");
    auto status = init_account_db(app, "u1");
    ASSERT_TRUE(status.ok()) << status.error();
    EXPECT_EQ(status->schema_version, 2);
    EXPECT_EQ(index_names(*conn), kSchemaAndSpeedIndexes);
    EXPECT_EQ(count(*conn, "SELECT count(*) FROM libraries"), 1);
}

TEST_F(AccountDbTest, NewerSchemaGetsNoSpeedIndex) {
    ASSERT_TRUE(init_account_db(app, "u1").ok());
    {
        auto conn = db::open_account_db(app, "u1");
        exec(*conn, "DROP INDEX idx_item_scopes_updated; PRAGMA user_version=3");
    }
    ASSERT_TRUE(init_account_db(app, "u1").ok());
    auto conn = db::open_account_db(app, "u1");
    EXPECT_EQ(count(*conn, "SELECT count(*) FROM sqlite_master WHERE name = 'idx_item_scopes_updated'"), 0);
}

TEST_F(AccountDbTest, PageCountAndPruneStatementsUseTheScopeIndexes) {
    ASSERT_TRUE(init_account_db(app, "u1").ok());
    auto conn = db::open_account_db(app, "u1");
    // Rows in two libraries of two accounts, some deleted, some service items, each item in the
    // scope of its library and some in the other one too, so that the planner has a choice between the scope
    // index and the member rows' key; planned as a user's database is (no statistics) and again after
    // ANALYZE.
    exec(*conn,
         "INSERT INTO libraries (id, account_id, name, origin, sync_status) VALUES ('a', 'u1', 'A', 'local', "
         "'s'), ('b', 'u1', 'B', 'local', 's');"
         "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 2000) "
         "INSERT INTO items (id, account_id, library_id, title, origin, sync_status, is_deleted, created_at, "
         "updated_at) SELECT 'i' || i, CASE WHEN i % 7 = 0 THEN 'u2' ELSE 'u1' END, CASE WHEN i % 3 = 0 "
         "THEN 'a' ELSE 'b' END, 't' || i, CASE WHEN i % 4 = 0 THEN 'server' ELSE 'local' END, 's', "
         "i % 11 = 0, printf('2023-%04d', i), "
         "printf('2024-%04d', (i * 37) % 2000) FROM s");
    tessarka::testing::join_scopes(*conn);
    exec(*conn,
         "INSERT INTO item_scopes (account_id, scope_id, item_id, is_deleted, origin, title, title_key, "
         "created_at, updated_at) SELECT account_id, 'a', id, is_deleted, origin, title, trim(title), "
         "created_at, updated_at FROM items WHERE library_id = 'b' AND rowid % 5 = 0");
    // The page reads its ids in order from the scope index alone (only the page's own rows are
    // sorted again, once they are read); the count walks the scope's live range of an index; the end
    // of a mirror reads the scope's service rows written before its stamp.
    for (const char* stats : {"none", "ANALYZE"}) {
        if (std::string(stats) == "ANALYZE") exec(*conn, "ANALYZE");
        const std::tuple<const char*, std::string, std::string> statements[] = {
            {"page", repositories::item_page_sql(),
             "SEARCH item_scopes USING COVERING INDEX idx_item_scopes_updated (account_id=? AND scope_id=? "
             "AND "
             "is_deleted=?)"},
            {"count", std::string(repositories::kLibraryItemCountSql),
             "SEARCH item_scopes USING COVERING INDEX idx_item_scopes_"},
            {"the end of a mirror", std::string(repositories::kPruneScopeSql),
             "SEARCH item_scopes USING INDEX idx_item_scopes_mirror (account_id=? AND scope_id=? AND "
             "written_seq<?)"},
        };
        for (const auto& [what, sql, uses] : statements) {
            const std::string plan = query_plan(*conn, sql);
            const std::string where = std::string(what) + ", statistics " + stats + ":\n" + plan;
            EXPECT_NE(plan.find(uses), std::string::npos) << where;
            EXPECT_EQ(plan.find("SCAN"), std::string::npos) << where;
        }
    }
}

}  // namespace
}  // namespace tessarka::library
