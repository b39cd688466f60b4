/*
 * Checks how file rows are chosen, decoded, listed and written. Most tests seed an in-memory
 * database through with_rows, call a repository function and reduce its result to a short string
 * with outcome. That database takes file rows without a matching item and NULL in required
 * columns, which lets the tests plant rows the decoder must refuse. The parameter-limit and write
 * tests use a database file with the full schema instead.
 */
#include "repositories/files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/library/account_init.h"
#include "tests/native/repositories/store_fixture.h"

using namespace tessarka;
using records::LocalFileRecord;
using tessarka::testing::exec;
using tessarka::testing::ids;
using tessarka::testing::insert_file;

namespace {

// One row to seed, reduced to the columns that the choice and order of files depend on.
struct FileRow {
    const char* id;
    const char* item;
    const char* role;
    // Pasted into the statement as it stands, so text carries its own quotes and NULL can be given
    // without them.
    const char* updated;  // SQL literal
    // Named only by rows that must belong to somebody else.
    const char* account = "u1";
};

// Rows go in by list order, so a query sorted by rowid returns them in that order.
sqlite::Connection with_rows(const std::vector<FileRow>& rows) {
    auto conn = tessarka::testing::open_lax(":memory:");
    for (const auto& r : rows) insert_file(conn, r.id, r.item, r.role, r.updated, r.account);
    return conn;
}

// Folds the three possible results into one comparable string: the error text behind a prefix, the
// id of the row found, or "absent" when the lookup succeeded without a row.
std::string outcome(const Result<std::optional<LocalFileRecord>>& r) {
    if (!r.ok()) return "error: " + r.error();
    return r->has_value() ? (*r)->id : "absent";
}

}  // namespace

// The choice goes by exact role first, then by newest time, with a missing time last. Any
// primary_pdf row therefore beats every other role, and other roles serve only when there is no
// primary.
TEST(FileLookups, PrimaryFileChoice) {
    // In the last case both texts agree up to the seconds, where '.' meets 'Z'. Since '.' sorts
    // before 'Z', the whole second counts as newer than the moment half a second after it.
    struct Case {
        const char* name;
        std::vector<FileRow> rows;
        std::string expected;
    } cases[] = {
        {"no rows", {}, "absent"},
        {"another account only", {{"f", "i", "primary_pdf", "'2024'", "u2"}}, "absent"},
        {"another item only", {{"f", "j", "primary_pdf", "'2024'"}}, "absent"},
        {"primary beats newer other role",
         {{"o", "i", "supplement", "'2025'"}, {"p", "i", "primary_pdf", "'2020'"}},
         "p"},
        {"primary without time beats other",
         {{"o", "i", "supplement", "'2025'"}, {"p", "i", "primary_pdf", "NULL"}},
         "p"},
        {"newer primary wins",
         {{"p1", "i", "primary_pdf", "'2021'"}, {"p2", "i", "primary_pdf", "'2022'"}},
         "p2"},
        {"primary with time beats primary without",
         {{"p1", "i", "primary_pdf", "NULL"}, {"p2", "i", "primary_pdf", "'2000'"}},
         "p2"},
        {"only other roles: newest",
         {{"a", "i", "x", "'2021'"}, {"b", "i", "y", "'2023'"}, {"c", "i", "z", "NULL"}},
         "b"},
        {"role compared exactly",
         {{"upper", "i", "Primary_pdf", "'2025'"},
          {"spaced", "i", " primary_pdf", "'2026'"},
          {"p", "i", "primary_pdf", "'2000'"}},
         "p"},
        {"role variants are other roles",
         {{"upper", "i", "Primary_pdf", "'2025'"}, {"spaced", "i", "primary_pdf ", "'2026'"}},
         "spaced"},
        {"times compare as text",
         {{"fraction", "i", "primary_pdf", "'2024-01-01T00:00:00.500Z'"},
          {"whole", "i", "primary_pdf", "'2024-01-01T00:00:00Z'"}},
         "whole"},
    };
    for (const auto& c : cases) {
        // Each case gets its own database, so ids such as "p" can be reused and no earlier row can
        // win.
        auto conn = with_rows(c.rows);
        EXPECT_EQ(outcome(repositories::get_primary_file(conn, "u1", "i")), c.expected) << c.name;
    }
}

TEST(FileLookups, PrimaryFileReadsOnlyTheChosenRow) {
    auto conn = with_rows(
        {{"p", "i", "primary_pdf", "'2024'"}, {"o", "i", "other", "'2025'"}, {"e", "", "other", "NULL"}});
    // The column cannot store 1.5 as an integer, so this row is now undecodable. The lookup must
    // still succeed, because the row loses to "p" and is never decoded.
    exec(conn, "UPDATE item_files SET file_size = 1.5 WHERE id = 'o'");
    EXPECT_EQ(outcome(repositories::get_primary_file(conn, "u1", "i")), "p");
    // An empty item id is matched like any other value; it is neither refused nor treated as a
    // wildcard.
    EXPECT_EQ(outcome(repositories::get_primary_file(conn, "u1", "")), "e");
    // Now the chosen row itself is bad. The lookup reports the error instead of falling back to
    // the item's other file. Index 9 is the column's zero-based place in the select list.
    exec(conn, "UPDATE item_files SET file_size = 'big' WHERE id = 'p'");
    EXPECT_EQ(outcome(repositories::get_primary_file(conn, "u1", "i")),
              "error: Invalid column type Text at index: 9, name: file_size");
    EXPECT_EQ(outcome(repositories::get_file(conn, "u1", "e")), "e");  // the connection goes on
}

TEST(FileLookups, FileByIdMatchesAccountAndIdExactly) {
    auto conn = with_rows({{"f", "i", "primary_pdf", "NULL"}, {"g", "i", "primary_pdf", "NULL", "u2"}});
    // An item with the id "i" really exists, so the last case proves that the file lookup does not
    // match item ids.
    exec(conn,
         "INSERT INTO items (id, account_id, library_id, origin, sync_status) VALUES ('i', 'u1', 'l', 'o', "
         "'s')");
    const std::pair<const char*, const char*> cases[] = {{"f", "f"},     {"F", "absent"}, {"f ", "absent"},
                                                         {"", "absent"}, {"g", "absent"}, {"i", "absent"}};
    for (const auto& [id, expected] : cases) {
        EXPECT_EQ(outcome(repositories::get_file(conn, "u1", id)), expected) << id;
        // The second call must answer like the first, which would fail if a lookup left a reused
        // statement part-way through its rows.
        EXPECT_EQ(outcome(repositories::get_file(conn, "u1", id)), expected) << id << " (again)";
    }
    exec(conn, "DROP TABLE item_files");
    // Only the start of the message is compared, leaving the text after the table name open.
    EXPECT_EQ(outcome(repositories::get_file(conn, "u1", "f")).rfind("error: no such table: item_files", 0),
              0u);
}

// Integer affinity decides several cases: '2048' is stored as an integer and reads back, while
// 'abc' stays text and 12.5 stays real. With two bad columns the leftmost is reported, so
// file_role at index 3 hides copy_status. The byte c3 opens a two-byte UTF-8 sequence that never
// ends, hence "incomplete".
TEST(FileRows, DoctoredRowsAndNullableColumns) {
    struct Case {
        const char* set;
        std::string expected;  // error text, or "ok" and then the record's JSON is checked below
    } cases[] = {
        {"file_size = NULL", "ok"},
        {"file_size = 0", "ok"},
        {"file_size = -9223372036854775808", "ok"},
        {"file_size = '2048'", "ok"},
        {"file_size = 'abc'", "Invalid column type Text at index: 9, name: file_size"},
        {"file_size = 12.5", "Invalid column type Real at index: 9, name: file_size"},
        {"sha256 = x'00'", "Invalid column type Blob at index: 10, name: sha256"},
        {"id = NULL", "Invalid column type Null at index: 0, name: id"},
        {"copy_status = NULL, file_role = NULL", "Invalid column type Null at index: 3, name: file_role"},
        {"managed_rel_path = CAST(x'c3' AS TEXT)",
         "Conversion error from type Text at index: 5, incomplete utf-8 byte sequence from index 0"},
        {"original_file_name = ''", "ok"},
    };
    for (const auto& c : cases) {
        // The doctored row sits between two good ones, so an error shows that one bad row fails
        // the whole collection.
        auto conn = with_rows(
            {{"a", "i", "primary_pdf", "'1'"}, {"b", "i", "primary_pdf", "'2'"}, {"c", "i", "x", "'3'"}});
        exec(conn, std::string("UPDATE item_files SET ") + c.set + " WHERE id = 'b'");
        // The decoder reads columns by position, so the select list has to come from kFileColumns
        // in its own order.
        auto stmt = conn.prepare("SELECT " + std::string(repositories::kFileColumns) +
                                 " FROM item_files ORDER BY rowid");
        auto rows = repositories::collect_file_rows(*stmt);
        EXPECT_EQ(rows.ok() ? "ok" : rows.error(), c.expected) << c.set;
    }
}

TEST(FileRows, NullOptionalColumnsGiveAbsentFields) {
    // No rows are seeded: the table is needed, but the row must be inserted by hand to leave the
    // optional columns NULL.
    auto conn = with_rows({});
    exec(conn,
         "INSERT INTO item_files (id, account_id, item_id, file_role, storage_type, managed_rel_path, "
         "file_size, sha256, "
         "availability_status, copy_status) VALUES ('f', 'u1', 'i', 'r', 's', 'm', 2048, 'h', 'a', 'c')");
    auto r = repositories::get_file(conn, "u1", "f");
    ASSERT_TRUE(r.ok() && r->has_value());
    EXPECT_EQ(
        records::to_json(**r),
        "{\"id\":\"f\",\"accountId\":\"u1\",\"itemId\":\"i\",\"fileRole\":\"r\",\"storageType\":\"s\","
        "\"managedRelPath\":\"m\","
        "\"originalSourcePath\":null,\"originalFileName\":null,\"mimeType\":null,\"fileSize\":2048,"
        "\"sha256\":\"h\","
        "\"md5\":null,\"availabilityStatus\":\"a\",\"copyStatus\":\"c\",\"remoteUrl\":null,\"ossKey\":null,"
        "\"createdAt\":null,\"updatedAt\":null}");
}

TEST(FileListing, GroupedByItemIdThenPrimaryThenNewest) {
    auto conn = with_rows({
        {"a-other-new", "a", "supplement", "'2025'"},
        {"a-primary-old", "a", "primary_pdf", "'2020'"},
        {"a-primary-null", "a", "primary_pdf", "NULL"},
        {"a-primary-new", "a", "primary_pdf", "'2024'"},
        {"c-only", "c", "primary_pdf", "'2021'"},
        {"a-foreign", "a", "primary_pdf", "'2030'", "u2"},
        {"z-not-on-page", "z", "primary_pdf", "'2030'"},
    });
    // The order of the requested ids has no effect: "a" comes before "c" in the result, and "b",
    // which has no files, adds nothing. Within "a" the primaries run 2024, 2020, NULL, and the
    // supplement follows although 2025 is newer.
    auto r = repositories::list_files_of_items(conn, "u1", {"c", "b", "a"});
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(ids(*r), (std::vector<std::string>{"a-primary-new", "a-primary-old", "a-primary-null",
                                                 "a-other-new", "c-only"}));
    // No items, no statement: even a missing table goes unnoticed.
    exec(conn, "DROP TABLE item_files");
    auto none = repositories::list_files_of_items(conn, "u1", {});
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none->empty());
}

TEST(FileListing, OnePlaceholderPerItemUpToTheParameterLimit) {
    tessarka::testing::TempDir dir;
    ASSERT_TRUE(library::init_account_db(dir.path(), "u1").ok());
    auto conn = db::open_account_db(dir.path(), "u1");
    ASSERT_TRUE(conn.ok());
    std::vector<std::string> item_ids;
    // SQLite allows 32766 parameters by default. The account id takes one, so 32765 item ids just
    // fit and the next one fails while the statement is being prepared.
    for (int i = 0; i < 32765; ++i) item_ids.push_back("item-" + std::to_string(i));
    EXPECT_TRUE(repositories::list_files_of_items(*conn, "u1", item_ids).ok());
    item_ids.push_back("one-too-many");
    auto r = repositories::list_files_of_items(*conn, "u1", item_ids);
    ASSERT_FALSE(r.ok());
    // The message quotes the whole statement, so only its start and its tail are compared.
    EXPECT_EQ(r.error().rfind("too many SQL variables in SELECT id, account_id, item_id,", 0), 0u);
    EXPECT_NE(r.error().find("updated_at DESC at offset "), std::string::npos);
}

// Unlike upsert_items, a failing list is not undone: rows written before the failure stay, and the
// caller has to expect a partial result.
TEST(FileWrites, UpsertWritesWholeRowsAndKeepsTheRowsBeforeAFailingOne) {
    tessarka::testing::TempDir dir;
    auto conn = tessarka::testing::open_migrated(dir.path() / "a.sqlite3");
    // This database enforces foreign keys, so the library must exist before the item and the item
    // before its file.
    exec(conn,
         "INSERT INTO libraries (id, account_id, name, origin, sync_status) VALUES ('lib', 'u1', 'n', 'o', "
         "'s');"
         "INSERT INTO items (id, account_id, library_id, origin, sync_status) VALUES ('i', 'u1', 'lib', 'o', "
         "'s')");
    auto file = [](const char* id, const char* item, const char* role) {
        LocalFileRecord r;
        r.id = id;
        r.account_id = "u1";
        r.item_id = item;
        r.file_role = role;
        r.storage_type = "managed";
        r.managed_rel_path = std::string(id) + ".pdf";
        r.file_size = 7;
        r.sha256 = "h";
        r.availability_status = "available";
        r.copy_status = "copied";
        return r;
    };
    ASSERT_TRUE(repositories::upsert_files(conn, {file("a", "i", "primary_pdf")}).ok());
    // "a" is replaced whole; "b" names no item, so it fails after "a" was written again.
    auto written =
        repositories::upsert_files(conn, {file("a", "i", "supplement"), file("b", "missing", "x")});
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error(), "FOREIGN KEY constraint failed");
    auto a = repositories::get_file(conn, "u1", "a");
    ASSERT_TRUE(a.ok() && a->has_value());
    // The role from the second call is read back, which proves that "a" was rewritten before "b"
    // failed.
    EXPECT_EQ(**a, file("a", "i", "supplement"));
    EXPECT_EQ(outcome(repositories::get_file(conn, "u1", "b")), "absent");
}
