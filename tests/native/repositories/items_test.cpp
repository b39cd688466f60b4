/*
 * Checks how items are written, looked up, paged and decoded. The fixture tests run on a migrated
 * database file with two libraries in place, because each item must name an existing library. They
 * write through upsert_items and read back through the get and page helpers, which report an
 * unexpected error as a test failure. The decoding tests use a looser in-memory database, since
 * they need column values that the real schema or the writer would not let through.
 */
#include "repositories/items.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "repositories/libraries.h"
#include "tests/native/repositories/store_fixture.h"

using namespace tessarka;
using records::LocalItemRecord;
using tessarka::testing::count;
using tessarka::testing::exec;
using tessarka::testing::ids;
using tessarka::testing::make_item;
using tessarka::testing::make_library;

namespace {

struct ItemsTest : ::testing::Test {
    // Declared before the connection, which opens a file inside it. Members are destroyed in
    // reverse order, so the connection closes before the directory goes away.
    tessarka::testing::TempDir dir;
    sqlite::Connection conn = tessarka::testing::open_migrated(dir.path() / "t.db");

    void SetUp() override {
        ASSERT_TRUE(
            repositories::upsert_libraries(conn, "u1", {make_library("lib"), make_library("lib2")}).ok());
    }

    // An error also comes back as nullopt, but it fails the test first, so a passing test can read
    // nullopt as "no such item".
    std::optional<LocalItemRecord> get(const std::string& id, const std::string& account = "u1") {
        auto r = repositories::get_item(conn, account, id);
        EXPECT_TRUE(r.ok()) << r.error();
        return r.value_or(std::nullopt);
    }

    // Keeps only the ids, in page order, so a test can compare order and membership at once.
    std::vector<std::string> page(std::uint32_t number, std::uint32_t size,
                                  const std::string& library = "lib") {
        auto r = repositories::list_item_page(conn, "u1", library, number, size);
        EXPECT_TRUE(r.ok()) << r.error();
        return ids(r.value_or({}));
    }
};

// Fills every optional field, with values that are easily damaged on the way: an empty title that
// must not turn into NULL, quotes and a newline, and the largest 64-bit version.
LocalItemRecord full_item(const std::string& id) {
    LocalItemRecord r = make_item(id);
    r.server_id = "srv";
    r.zotero_library_key = "zl";
    r.zotero_item_key = "zi";
    r.title = "";
    r.authors_json = "[\"A\"]";
    r.year = "2020";
    r.doi = "10.1/x";
    r.abstract_text = "text \"quoted\"\n";
    r.item_type = "journalArticle";
    r.local_version = std::numeric_limits<std::int64_t>::max();
    r.is_deleted = true;
    r.created_at = "c";
    r.updated_at = "u";
    r.server_updated_at = "s";
    r.raw_zotero_json = "{}";
    r.raw_server_json = "[]";
    return r;
}

}  // namespace

TEST_F(ItemsTest, UpsertThenGetGivesTheRecordBack) {
    const auto full = full_item("a");
    auto bare = make_item("b");
    // Negative versions are stored as given.
    bare.local_version = -1;
    ASSERT_TRUE(repositories::upsert_items(conn, "u1", {full, bare}).ok());
    EXPECT_EQ(get("a"), full);  // deleted items included
    EXPECT_EQ(get("b"), bare);
    EXPECT_EQ(count(conn, "SELECT is_deleted FROM items WHERE id = 'a'"), 1);
    EXPECT_EQ(count(conn, "SELECT is_deleted FROM items WHERE id = 'b'"), 0);
    // Looks past the decoder at the stored value: the empty title is text of length zero, not
    // NULL.
    EXPECT_EQ(count(conn, "SELECT count(*) FROM items WHERE title = '' AND typeof(title) = 'text'"), 1);
    // An empty list is a success that writes nothing.
    EXPECT_TRUE(repositories::upsert_items(conn, "u1", {}).ok());
}

TEST_F(ItemsTest, LookupMatchesAccountAndIdExactly) {
    ASSERT_TRUE(repositories::upsert_items(conn, "u1", {make_item("a")}).ok());
    // Gives the other account a real item, so that asking for "o" as u1 tests the account filter
    // and not just a missing id.
    exec(conn,
         "INSERT INTO items (id, account_id, library_id, origin, sync_status) VALUES ('o', 'u2', 'lib', 'o', "
         "'s')");
    const std::pair<const char*, const char*> absent[] = {{"a", "u2"}, {"A", "u1"}, {"a ", "u1"},
                                                          {"", "u1"},  {"o", "u1"}, {"lib", "u1"}};
    for (const auto& [id, account] : absent)
        EXPECT_EQ(get(id, account), std::nullopt) << id << "/" << account;
}

TEST_F(ItemsTest, UpsertReplacesEveryColumnAndKeepsFiles) {
    ASSERT_TRUE(repositories::upsert_items(conn, "u1", {full_item("a")}).ok());
    // A file hangs on the item before it is replaced. An upsert that deleted the old row and
    // inserted a new one could drop this file or be blocked by it.
    tessarka::testing::insert_file(conn, "f", "a", "primary_pdf", "NULL");
    // The replacement also moves the item to another library and leaves the optional fields unset,
    // so any old value that lingers breaks the comparison below.
    auto replacement = make_item("a", "u1", "lib2");
    auto twice = make_item("b");
    auto last = twice;
    last.title = "second";
    // "b" appears twice in one call. Records are applied in list order, so the later one stands.
    ASSERT_TRUE(repositories::upsert_items(conn, "u1", {replacement, twice, last}).ok());
    EXPECT_EQ(get("a"), replacement);  // optional columns cleared, is_deleted back to 0
    EXPECT_EQ(get("b"), last);
    EXPECT_EQ(count(conn, "SELECT count(*) FROM item_files WHERE item_id = 'a'"), 1);
}

// A call is all or nothing. Each list starts with a valid change to the stored item, so a partial
// write would show as a changed title or an extra row.
TEST_F(ItemsTest, RefusedListsWriteNothing) {
    const auto kept = make_item("kept");
    ASSERT_TRUE(repositories::upsert_items(conn, "u1", {kept}).ok());
    auto changed = kept;
    changed.title = "changed";
    // The trigger makes the database itself refuse one id, giving a failure in mid-list that no
    // check on the record could foresee.
    exec(conn,
         "CREATE TRIGGER refuse BEFORE INSERT ON items WHEN NEW.id = 'bad' BEGIN SELECT RAISE(ABORT, "
         "'refused'); END");
    // Accounts are compared exactly, so "U1" and "u1 " are refused like "u2". The offending record
    // is last in those lists, after two that are valid by themselves.
    struct Case {
        std::vector<LocalItemRecord> records;
        std::string error;
    } cases[] = {
        {{changed, make_item("n"), make_item("x", "u2")}, "item account_id does not match request accountId"},
        {{changed, make_item("n"), make_item("x", "U1")}, "item account_id does not match request accountId"},
        {{changed, make_item("n"), make_item("x", "u1 ")},
         "item account_id does not match request accountId"},
        {{changed, make_item("x", "u1", "no-such-library"), make_item("n")}, "FOREIGN KEY constraint failed"},
        {{changed, make_item("bad"), make_item("n")}, "refused"},
    };
    for (const auto& c : cases) {
        auto r = repositories::upsert_items(conn, "u1", c.records);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), c.error);
        // One row means that "n" was not kept either, whether it stood before or after the failing
        // record.
        EXPECT_EQ(count(conn, "SELECT count(*) FROM items"), 1);
        EXPECT_EQ(get("kept"), kept);  // the connection serves the next call
    }
}

// Newest updated_at comes first, then newest created_at, then title ascending. A missing time
// sorts last but a missing title sorts first. Four rows share 2024-01: old-later leads with its
// creation in 2024, and the other three, all from 2023, follow as no title, "a", "z".
TEST_F(ItemsTest, PageOrderFilterAndBounds) {
    struct Row {
        const char* id;
        std::optional<std::string> updated, created, title;
        bool deleted;
    } rows[] = {
        {"none", std::nullopt, std::nullopt, "a", false},
        {"old-z", "2024-01", "2023", "z", false},
        {"new", "2024-06", std::nullopt, "z", false},
        {"old-a", "2024-01", "2023", "a", false},
        {"old-null-title", "2024-01", "2023", std::nullopt, false},
        {"old-later", "2024-01", "2024", "z", false},
        {"deleted", "2025", "2025", "a", true},
    };
    std::vector<LocalItemRecord> records;
    for (const auto& row : rows) {
        auto r = make_item(row.id);
        r.updated_at = row.updated;
        r.created_at = row.created;
        r.title = row.title;
        r.is_deleted = row.deleted;
        records.push_back(r);
    }
    // Neither this item nor the deleted one may appear in the pages of "lib", although the deleted
    // one has the newest time.
    records.push_back(make_item("elsewhere", "u1", "lib2"));
    ASSERT_TRUE(repositories::upsert_items(conn, "u1", records).ok());
    const std::vector<std::string> all = {"new", "old-later", "old-null-title", "old-a", "old-z", "none"};
    EXPECT_EQ(page(1, 100), all);
    // Page numbers start at 1, and 0 gives the first page.
    EXPECT_EQ(page(0, 2), (std::vector<std::string>{"new", "old-later"}));
    // Page 2 of size 2 skips (2 - 1) * 2 = 2 rows and returns the third and fourth.
    EXPECT_EQ(page(2, 2), (std::vector<std::string>{"old-null-title", "old-a"}));
    // A size of 0 acts as 1, so page 3 holds just the third row.
    EXPECT_EQ(page(3, 0), (std::vector<std::string>{"old-null-title"}));
    EXPECT_EQ(page(4, 2), std::vector<std::string>{});
    // Taken as given, these values make an offset of (2^32 - 2) * (2^32 - 1), which is beyond a
    // signed 64-bit integer. The answer must be an empty page, not an early one reached by
    // wrapping round.
    EXPECT_EQ(page(UINT32_MAX, UINT32_MAX), std::vector<std::string>{});
    EXPECT_EQ(page(1, 10, "empty"), std::vector<std::string>{});
}

// Any non-zero is_deleted reads as true. When several columns are bad, the lowest index is
// reported: year at 8 hides local_version at 14. Text columns turn numbers into text, so a numeric
// year is accepted, while a blob is kept as a blob and refused.
TEST(ItemRows, DoctoredRowsFailWithTheFirstBadColumn) {
    struct Case {
        const char* set;
        std::string expected;  // "ok: <isDeleted> <title>" or the error text
    } cases[] = {
        {"is_deleted = 0", "ok: 0 t"},
        {"is_deleted = 1", "ok: 1 t"},
        {"is_deleted = 2", "ok: 1 t"},
        {"is_deleted = -1", "ok: 1 t"},
        {"is_deleted = '3'", "ok: 1 t"},  // integer affinity: a numeric text becomes an integer
        {"is_deleted = NULL", "Invalid column type Null at index: 15, name: is_deleted"},
        {"id = NULL", "Invalid column type Null at index: 0, name: id"},
        {"library_id = NULL", "Invalid column type Null at index: 2, name: library_id"},
        {"local_version = 'abc'", "Invalid column type Text at index: 14, name: local_version"},
        {"local_version = 1.5", "Invalid column type Real at index: 14, name: local_version"},
        {"title = x'61'", "Invalid column type Blob at index: 6, name: title"},
        {"title = CAST(x'ff' AS TEXT)",
         "Conversion error from type Text at index: 6, invalid utf-8 sequence of 1 bytes from index 0"},
        {"year = x'00', local_version = 'abc'", "Invalid column type Blob at index: 8, name: year"},
        {"year = 2020, doi = ''", "ok: 0 t"},
        {"sync_status = NULL", "Invalid column type Null at index: 13, name: sync_status"},
        {"raw_server_json = 1.5", "ok: 0 t"},  // text affinity: stored as the text "1.5"
    };
    for (const auto& c : cases) {
        auto conn = tessarka::testing::open_lax(":memory:");
        exec(conn,
             "INSERT INTO libraries (id, account_id, name, origin, sync_status, local_version) VALUES "
             "('lib', 'u1', 'n', 'o', 's', 1)");
        for (const char* id : {"first", "bad", "third"}) {
            // There is no column list, so the values follow the table's own column order and must
            // change with it. The id doubles as updated_at, and 't' is the title that the "ok"
            // cases expect.
            exec(conn, std::string("INSERT INTO items VALUES ('") + id +
                           "', 'u1', 'lib', 's', 'zl', 'zi', 't', 'a', 'y', 'd', 'ab', 'it', 'o', 's', 1, 0, "
                           "'c', '" +
                           id + "', 'su', 'rz', 'rs')");
        }
        exec(conn, std::string("UPDATE items SET ") + c.set + " WHERE id = 'bad'");
        // Every row or the bad row's error; the rows before it are discarded.
        auto stmt =
            conn.prepare("SELECT " + std::string(repositories::kItemColumns) + " FROM items ORDER BY rowid");
        ASSERT_TRUE(stmt.ok());
        auto rows = repositories::collect_item_rows(*stmt);
        if (c.expected.rfind("ok: ", 0) == 0) {
            ASSERT_TRUE(rows.ok()) << c.set << ": " << rows.error();
            ASSERT_EQ(rows->size(), 3u);
            // Rows come back in insertion order, so index 1 is the doctored one.
            const auto& bad = (*rows)[1];
            EXPECT_EQ("ok: " + std::to_string(bad.is_deleted) + " " + bad.title.value_or("-"), c.expected)
                << c.set;
        } else {
            EXPECT_EQ(rows.ok() ? "ok" : rows.error(), c.expected) << c.set;
        }
        // The statement was reset: it runs again from the start.
        auto again = repositories::collect_item_rows(*stmt);
        // A statement left in the middle of its rows would return fewer the second time, or lose
        // the error.
        EXPECT_EQ(again.ok(), rows.ok());
    }
}

TEST(ItemRows, LookupAndPageFailOnABadRow) {
    auto conn = tessarka::testing::open_lax(":memory:");
    exec(conn,
         "INSERT INTO libraries (id, account_id, name, origin, sync_status, local_version) VALUES ('lib', "
         "'u1', 'n', 'o', 's', 1)");
    for (const char* id : {"a", "b", "c"}) {
        exec(conn, std::string("INSERT INTO items (id, account_id, library_id, origin, sync_status, "
                               "local_version, is_deleted) "
                               "VALUES ('") +
                       id + "', 'u1', 'lib', 'o', 's', 1, 0)");
    }
    tessarka::testing::join_scopes(conn);
    // One undecodable row has three effects to check: looking it up fails, a page that contains it
    // fails as a whole, and its neighbours can still be read by id.
    exec(conn, "UPDATE items SET local_version = 'abc' WHERE id = 'b'");
    const std::string text = "Invalid column type Text at index: 14, name: local_version";
    EXPECT_EQ(repositories::get_item(conn, "u1", "b").error(), text);
    EXPECT_EQ(repositories::list_item_page(conn, "u1", "lib", 1, 10).error(), text);
    auto fine = repositories::get_item(conn, "u1", "a");
    ASSERT_TRUE(fine.ok() && fine->has_value());
}

TEST(ItemRows, YearAndEmptyTextsReadBackAsTexts) {
    auto conn = tessarka::testing::open_lax(":memory:");
    exec(conn,
         "INSERT INTO libraries (id, account_id, name, origin, sync_status, local_version) VALUES ('lib', "
         "'u1', 'n', 'o', 's', 1)");
    // The year is inserted as a number and doi as an empty string; title is left out. They must
    // read back as "2020", as an empty text and as no value, which keeps empty and absent apart.
    exec(conn,
         "INSERT INTO items (id, account_id, library_id, origin, sync_status, local_version, is_deleted, "
         "year, doi) "
         "VALUES ('a', 'u1', 'lib', 'o', 's', 0, 0, 2020, '')");
    auto r = repositories::get_item(conn, "u1", "a");
    ASSERT_TRUE(r.ok() && r->has_value());
    EXPECT_EQ((*r)->year, "2020");
    EXPECT_EQ((*r)->doi, "");
    EXPECT_EQ((*r)->title, std::nullopt);
}
