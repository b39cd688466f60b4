/*
 * Drives the library upsert and listing functions against real SQLite databases and compares whole
 * records, listing order and exact error texts. The fixture tests work on one migrated file
 * database per test. The row tests at the end write rows with raw SQL, the doctored ones into a
 * schema stripped of NOT NULL, to reach decoding errors. Tests of a refused write go on to look at
 * the rows, the transaction state or a further upsert, so that the rollback is proved and not only
 * the error.
 */
#include "repositories/libraries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/native/repositories/store_fixture.h"

using namespace tessarka;
using records::LocalLibraryRecord;
using tessarka::testing::count;
using tessarka::testing::exec;
using tessarka::testing::ids;
using tessarka::testing::make_library;

namespace {

struct LibrariesTest : ::testing::Test {
    // Must stay above conn: the initializer of conn uses its path, and members are destroyed in
    // reverse order, so the connection closes before the folder object goes.
    tessarka::testing::TempDir dir;
    sqlite::Connection conn = tessarka::testing::open_migrated(dir.path() / "t.db");

    // A failed listing is recorded as a test failure and yields an empty vector, so the caller's
    // comparison still runs.
    std::vector<LocalLibraryRecord> list(const std::string& account = "u1") {
        auto r = repositories::list_libraries(conn, account);
        EXPECT_TRUE(r.ok()) << r.error();
        return r.value_or({});
    }
};

}  // namespace

TEST_F(LibrariesTest, UpsertThenListGivesTheRecordsBack) {
    auto full = make_library("a");
    full.server_id = "s";
    // Present but empty, which must come back different from the absent description of the bare
    // record.
    full.description = "";
    // The smallest 64-bit integer. It is written as a subtraction because 9223372036854775808 does
    // not fit a signed 64-bit type before the minus applies.
    full.local_version = -9223372036854775807 - 1;
    full.created_at = "2024-01-01T00:00:00Z";
    full.updated_at = "2024-01-02T00:00:00Z";
    full.server_updated_at = "x";
    full.raw_server_json = "{\"k\":[1]}";
    auto bare = make_library("b");
    bare.name = "";
    ASSERT_TRUE(repositories::upsert_libraries(conn, "u1", {full, bare}).ok());
    // The full record comes first because it has an updated_at, while the missing one of bare
    // sorts last in descending order.
    EXPECT_EQ(list(), (std::vector<LocalLibraryRecord>{full, bare}));
    EXPECT_TRUE(list("u2").empty());
    EXPECT_TRUE(repositories::upsert_libraries(conn, "u1", {}).ok());
    EXPECT_EQ(count(conn, "SELECT count(*) FROM libraries"), 2);
}

TEST_F(LibrariesTest, ListingOrder) {
    // updated_at DESC, then created_at DESC, then name ASC; NULL sorts below every text.
    struct Row {
        const char* id;
        std::optional<std::string> updated, created;
        const char* name;
    } rows[] = {
        {"no-dates", std::nullopt, std::nullopt, "a"}, {"old", "2024-01-01", "2023", "z"},
        {"new", "2024-06-01", std::nullopt, "z"},      {"old-b", "2024-01-01", "2023", "b"},
        {"old-later", "2024-01-01", "2024", "z"},      {"old-nocreated", "2024-01-01", std::nullopt, "a"},
    };
    std::vector<LocalLibraryRecord> records;
    for (const auto& row : rows) {
        auto r = make_library(row.id);
        r.updated_at = row.updated;
        r.created_at = row.created;
        r.name = row.name;
        records.push_back(r);
    }
    ASSERT_TRUE(repositories::upsert_libraries(conn, "u1", records).ok());
    // Four rows share the date 2024-01-01. Their created_at splits them, 2024 before 2023 before
    // NULL, and the two of 2023 go by name, b before z. Were the name to outrank created_at,
    // old-nocreated with its name "a" would lead the four.
    EXPECT_EQ(ids(list()),
              (std::vector<std::string>{"new", "old-later", "old-b", "old", "old-nocreated", "no-dates"}));
}

TEST_F(LibrariesTest, UpsertReplacesEveryColumn) {
    // The old row fills every column and belongs to another account. A column missing from the
    // update would show in the comparison, and a kept account_id would hide the row from the
    // listing of u1.
    exec(conn,
         "INSERT INTO libraries VALUES ('a', 'someone-else', 'srv', 'Old', 'desc', 'local', 'pending', 9, "
         "'c', 'u', 's', 'raw')");
    auto replacement = make_library("a");
    auto twice = make_library("b");
    // The same id twice in one batch: the later record must win.
    auto last = twice;
    last.name = "second";
    ASSERT_TRUE(repositories::upsert_libraries(conn, "u1", {replacement, twice, last}).ok());
    // Neither record has dates, so the names decide: "Library a" sorts before "second".
    EXPECT_EQ(list(), (std::vector<LocalLibraryRecord>{replacement, last}));
}

TEST_F(LibrariesTest, AccountMismatchWritesNothing) {
    auto before = make_library("kept");
    ASSERT_TRUE(repositories::upsert_libraries(conn, "u1", {before}).ok());
    // Near misses of "u1" in case and spaces are refused too, so the account must match exactly.
    for (const char* other : {"u2", "U1", "u1 ", " u1", ""}) {
        auto changed = before;
        // The mismatch stands last, behind a changed row and a new one. Writing the records ahead
        // of it without a rollback would show in the listing.
        changed.name = "changed";
        auto r = repositories::upsert_libraries(conn, "u1",
                                                {changed, make_library("new"), make_library("x", other)});
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), "library account_id does not match request accountId") << other;
        EXPECT_EQ(list(), std::vector<LocalLibraryRecord>{before});
        EXPECT_TRUE(conn.is_autocommit());
    }
}

TEST_F(LibrariesTest, FailingStatementInTheMiddleWritesNothing) {
    // The trigger refuses the second of three records. RAISE(ABORT) undoes only its own statement,
    // so the row "a" inserted before it disappears only if the whole batch is rolled back.
    exec(conn,
         "CREATE TRIGGER refuse BEFORE INSERT ON libraries WHEN NEW.id = 'bad' BEGIN SELECT RAISE(ABORT, "
         "'refused'); END");
    auto r = repositories::upsert_libraries(conn, "u1",
                                            {make_library("a"), make_library("bad"), make_library("c")});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "refused");
    EXPECT_EQ(count(conn, "SELECT count(*) FROM libraries"), 0);
    EXPECT_TRUE(repositories::upsert_libraries(conn, "u1", {make_library("a")}).ok());
}

TEST_F(LibrariesTest, LockedDatabaseRollsBack) {
    auto other = tessarka::testing::open_db(dir.path() / "t.db");
    ASSERT_TRUE(conn.set_busy_timeout(10).ok());
    // Takes the write lock at once, before any write, so the upsert on the first connection runs
    // into its short busy timeout.
    exec(other, "BEGIN IMMEDIATE");
    auto r = repositories::upsert_libraries(conn, "u1", {make_library("a")});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "database is locked");
    EXPECT_TRUE(conn.is_autocommit());
    exec(other, "ROLLBACK");
    EXPECT_TRUE(repositories::upsert_libraries(conn, "u1", {make_library("a")}).ok());
}

// Each case damages row b and expects the error of the first column that does not decode. Indexes
// count from zero, so name, the fourth column, is 3.
TEST(LibraryRows, DoctoredRowsFailWithTheFirstBadColumn) {
    struct Case {
        const char* set;
        std::string expected;  // "ok" or the error text
    } cases[] = {
        {"name = NULL", "Invalid column type Null at index: 3, name: name"},
        {"local_version = 'abc'", "Invalid column type Text at index: 7, name: local_version"},
        {"local_version = 1.5", "Invalid column type Real at index: 7, name: local_version"},
        {"name = NULL, origin = NULL", "Invalid column type Null at index: 3, name: name"},
        {"id = NULL", "Invalid column type Null at index: 0, name: id"},
        {"name = 5", "ok"},  // text affinity: stored as the text "5"
        {"server_id = x'00'", "Invalid column type Blob at index: 2, name: server_id"},
        {"description = CAST(x'41ff' AS TEXT)",
         "Conversion error from type Text at index: 4, invalid utf-8 sequence of 1 bytes from index 1"},
        {"raw_server_json = CAST(x'e282' AS TEXT)",
         "Conversion error from type Text at index: 11, incomplete utf-8 byte sequence from index 0"},
        {"server_id = NULL, description = NULL, created_at = NULL, updated_at = NULL, server_updated_at = "
         "NULL, "
         "raw_server_json = NULL",
         "ok"},
    };
    for (const auto& c : cases) {
        auto conn = tessarka::testing::open_lax(":memory:");
        // Row a is sound and sorts first, since its updated_at is '2' against '1'. The error of
        // row b therefore comes after a good row and must still fail the whole listing.
        exec(conn,
             "INSERT INTO libraries VALUES ('a', 'u1', 's', 'n', 'd', 'o', 'y', 1, 'c', '2', 's', 'r')");
        exec(conn,
             "INSERT INTO libraries VALUES ('b', 'u1', 's', 'n', 'd', 'o', 'y', 1, 'c', '1', 's', 'r')");
        exec(conn, std::string("UPDATE libraries SET ") + c.set + " WHERE id = 'b'");
        auto r = repositories::list_libraries(conn, "u1");
        EXPECT_EQ(r.ok() ? "ok" : r.error(), c.expected) << c.set;
        if (r.ok()) {
            EXPECT_EQ(r->size(), 2u);
        }
    }
}

TEST(LibraryRows, AllOptionalColumnsNullGiveAbsentFields) {
    tessarka::testing::TempDir dir;
    auto conn = tessarka::testing::open_migrated(dir.path() / "t.db");
    exec(conn,
         "INSERT INTO libraries (id, account_id, name, origin, sync_status) VALUES ('a', 'u1', 'n', 'o', "
         "'s')");
    auto r = repositories::list_libraries(conn, "u1");
    ASSERT_TRUE(r.ok());
    auto expected = make_library("a");
    expected.name = "n";
    expected.origin = "o";
    expected.sync_status = "s";
    EXPECT_EQ(*r, std::vector<LocalLibraryRecord>{expected});  // local_version from the column default
}
