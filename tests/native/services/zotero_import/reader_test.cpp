/*
 * Checks reading a Zotero database into memory: regular items keyed by item id, the stored PDFs,
 * and an index that keeps one PDF for each parent item. A test opens a database file read-only and
 * passes the connection to the loaders. The attachment loader also takes the database path,
 * because the files are looked up in the storage folder beside it. Results are compared with
 * values written out by hand, and failures by their message text. The fixture databases are shared
 * between tests, so the tests that lock a database or change the working folder use a copy in a
 * TempDir.
 */
#include "services/zotero_import/reader.h"

#include <gtest/gtest.h>

#include <ostream>

#include "tests/native/services/zotero_import/test_support.h"

namespace tessarka::zotero {

void PrintTo(const ZoteroItem& item, std::ostream* os) {
    *os << "{" << item.item_id << " lib " << item.library_id << " " << item.key << " " << item.item_type
        << " added " << item.date_added.value_or("<none>") << " modified "
        << item.date_modified.value_or("<none>") << " fields {";
    for (const auto& [k, v] : item.fields) *os << k << "=" << v << ";";
    *os << "} authors [";
    for (const auto& a : item.authors) *os << a << ";";
    *os << "]}";
}

// The quotes make an empty filename visible, as in the entry for parent item 9.
void PrintTo(const ZoteroPdfAttachment& a, std::ostream* os) {
    *os << "{" << a.parent_item_id << " '" << a.filename << "' " << a.path << "}";
}

namespace {

namespace fs = std::filesystem;
using testing::LogLines;
using testing::TempDir;

const fs::path& fixtures() {
    return testing::case_fixtures();
}

fs::path main_db() {
    return fixtures() / "main" / "zotero.sqlite";
}

// ASSERT macros need a function returning void, so a failed open is recorded with its error text
// and the process then aborts: there is no connection to return.
sqlite::Connection open_or_die(const fs::path& path) {
    auto conn = open_zotero_db_read_only(path);
    if (!conn) {
        ADD_FAILURE() << conn.error();
        std::abort();
    }
    return std::move(conn).value();
}

// Builds an expected item in library 1. The initializer is positional, so its order has to follow
// the member order of ZoteroItem. Dates come last and default to absent, since few of the expected
// items have them.
ZoteroItem item(std::int64_t id, std::string key, std::string type,
                std::unordered_map<std::string, std::string> fields, std::vector<std::string> authors,
                std::optional<std::string> added = std::nullopt,
                std::optional<std::string> modified = std::nullopt) {
    return ZoteroItem{id,
                      1,
                      std::move(key),
                      std::move(type),
                      std::move(added),
                      std::move(modified),
                      std::move(fields),
                      std::move(authors)};
}

TEST(ZoteroReader, LoadsTheRegularItemsOfTheUserLibrary) {
    auto conn = open_or_die(main_db());
    auto items = load_zotero_items(conn);
    ASSERT_TRUE(items.ok()) << items.error();

    const ZoteroItemMap expected = {
        {1, item(1, "AAAA1111", "journalArticle",
                 {{"title", "Deep Learning for Proteins"},
                  {"date", "2019-03-00 2019-03"},
                  {"DOI", "10.1000/xyz"},
                  {"abstractNote", "We study folding."},
                  {"url", "https://example.org/a"}},
                 {"Ada Lovelace", "Alan"}, "2020-01-02 03:04:05", "2021-02-03 04:05:06")},
        // No author: the editor and the translator stand in, trimmed of Unicode white space.
        {2, item(2, "BBBB2222", "book", {{"title", "  Spaced Title  "}, {"date", "March 2021"}},
                 {"Grace Hopper", "Turing"})},
        // "Author" is not "author".
        {3, item(3, "CCCC3333", "journalArticle", {{"date", "12345"}, {"DOI", "10.1/no-title"}},
                 {"Bob Smith"}, "2022-01-01 00:00:00")},
        // Creators with blank names only.
        {4, item(4, "DDDD4444", "conferencePaper", {{"title", "   "}, {"date", "n.d."}}, {})},
        {9, item(9, "IIII9999", "preprint", {{"title", "Only title"}, {"date", "99"}}, {})},
        {20, item(20, "JJJJ2020", "journalArticle", {{"title", "Twice prefixed"}}, {})},
        {21, item(21, "KKKK2121", "journalArticle", {{"title", "Parent of a trashed PDF"}}, {})},
        {30, item(30, "LLLL3030", "journalArticle", {{"title", "Über Straße — 中文"}}, {})},
    };
    // Equal sizes together with every expected id being found rule out extra items. Comparing item
    // by item, rather than map with map, keeps a failure message down to the one item that
    // differs.
    EXPECT_EQ(items->size(), expected.size());
    for (const auto& [id, want] : expected) {
        auto it = items->find(id);
        ASSERT_NE(it, items->end()) << "item " << id;
        EXPECT_EQ(it->second, want);
    }
}

TEST(ZoteroReader, LoadsStoredPdfsAndSkipsMissingOrEscapingFiles) {
    auto conn = open_or_die(main_db());
    LogLines log;
    auto list = load_zotero_pdf_attachments(conn, main_db(), log.sink());
    ASSERT_TRUE(list.ok()) << list.error();

    const fs::path storage = main_db().parent_path() / "storage";
    // This is a vector comparison, so the order counts as well as the content. Item 1 has two
    // PDFs, and first.pdf must come before second.pdf for the index check further down.
    const std::vector<ZoteroPdfAttachment> expected = {
        {1, "first.pdf", storage / "ATTACH11" / "first.pdf"},
        {1, "second.pdf", storage / "ATTACH12" / "second.pdf"},
        {2, "paper.pdf", storage / "ATTACH13" / "paper.pdf"},
        {6, "group.pdf", storage / "ATTACH25" / "group.pdf"},        // another library: not filtered
        {8, "nofields.pdf", storage / "ATTACH26" / "nofields.pdf"},  // parent not among the items
        {9, "", storage / "ATTACH17" / ""},                          // "storage:" alone: the folder
        {20, "double.pdf", storage / "ATTACH18" / "double.pdf"},
        {21, "trashed.pdf", storage / "ATTACH19" / "trashed.pdf"},
        {30, "sub/inner.pdf", storage / "ATTACH31" / "sub" / "inner.pdf"},
    };
    EXPECT_EQ(*list, expected);
    // Appending an empty path adds a trailing separator, and path equality tells "ATTACH17/" from
    // "ATTACH17". The entry with the empty filename therefore has to carry that separator too.
    EXPECT_EQ((storage / "ATTACH17" / "").native().back(), '/');
    // A missing file is logged with the full path that was tried, an unsafe one without a path.
    // The three unsafe cases leave the attachment's folder in different ways: a key of "..", an
    // absolute filename, which would replace the whole prefix when appended, and
    // "sub/../../x.pdf", which goes one level down and two up.
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{
                  "[zotero-import] skip_attachment key=ATTACH10 filename=missing.pdf reason=file_missing "
                  "path=" +
                      (storage / "ATTACH10" / "missing.pdf").string(),
                  "[zotero-import] skip_attachment key=.. filename=evil.pdf reason=unsafe_path",
                  "[zotero-import] skip_attachment key=ATTACH24 filename=/etc/passwd reason=unsafe_path",
                  "[zotero-import] skip_attachment key=ATTACH29 filename=sub/../../x.pdf reason=unsafe_path",
              }));

    // The list is moved from here, so this has to follow the comparison above. Its nine entries
    // have eight distinct parents, as item 1 occurs twice.
    const auto index = index_attachments_by_parent(std::move(*list));
    EXPECT_EQ(index.size(), 8u);
    EXPECT_EQ(index.at(1).filename, "first.pdf");  // lowest attachment item id wins
    EXPECT_EQ(index.at(21).filename, "trashed.pdf");
}

TEST(ZoteroReader, IndexKeepsTheFirstAttachmentOfEachParent) {
    std::vector<ZoteroPdfAttachment> list = {
        {1, "a", "a"}, {1, "b", "b"}, {2, "c", "c"}, {5, "d", "d"}, {2, "e", "e"}};
    // The repeats of parent 2 are not adjacent in the input: "c" at position three wins over "e"
    // at position five, so the first entry is kept even with another parent in between.
    const ZoteroAttachmentIndex expected = {{1, {1, "a", "a"}}, {2, {2, "c", "c"}}, {5, {5, "d", "d"}}};
    EXPECT_EQ(index_attachments_by_parent(std::move(list)), expected);
    EXPECT_TRUE(index_attachments_by_parent({}).empty());
}

TEST(ZoteroReader, RelativeDatabasePaths) {
    TempDir tmp;
    fs::copy(main_db().parent_path(), tmp.path() / "file:lib", fs::copy_options::recursive);
    // The working folder belongs to the whole process, so it is saved here and put back at the
    // end, before the TempDir is destroyed.
    const auto before = fs::current_path();
    fs::current_path(tmp.path());
    // "file:" names are plain files, never URIs; relative paths stay as given.
    for (const fs::path db : {"file:lib/zotero.sqlite", "./file:lib/../file:lib/zotero.sqlite"}) {
        auto conn = open_zotero_db_read_only(db);
        ASSERT_TRUE(conn.ok()) << db << ": " << conn.error();
        LogLines log;
        auto list = load_zotero_pdf_attachments(*conn, db, log.sink());
        ASSERT_TRUE(list.ok()) << list.error();
        ASSERT_FALSE(list->empty());
        // Path comparison is lexical. For the second name the expected path still contains
        // "./file:lib/../file:lib", so a reader that normalized or made the path absolute would
        // fail here.
        EXPECT_EQ(list->front().path, db.parent_path() / "storage/ATTACH11/first.pdf");
    }
    // A bare file name: the storage folder is relative to the working folder.
    fs::current_path(tmp.path() / "file:lib");
    {
        auto conn = open_zotero_db_read_only("zotero.sqlite");
        ASSERT_TRUE(conn.ok()) << conn.error();
        LogLines log;
        auto list = load_zotero_pdf_attachments(*conn, "zotero.sqlite", log.sink());
        ASSERT_TRUE(list.ok()) << list.error();
        // The parent path of a bare file name is empty, and appending to an empty path adds no
        // leading slash.
        EXPECT_EQ(list->front().path, fs::path("storage/ATTACH11/first.pdf"));
    }
    // A URI would create this file (mode=rwc); as a plain name it does not exist.
    auto uri = open_zotero_db_read_only("file:new.sqlite?mode=rwc");
    EXPECT_FALSE(uri.ok());
    // The name is relative, so this check must run while the library folder is still the working
    // folder.
    EXPECT_FALSE(fs::exists("new.sqlite"));
    fs::current_path(before);
}

TEST(ZoteroReader, FailuresAnswerTheirTexts) {
    // The stage expected to fail. SQLite reads the file's content only when a statement needs it,
    // so a file that is not a database still opens and fails at the first load.
    enum Step { Open, Items, Attachments };
    struct Case {
        const char* name;
        fs::path db;
        Step failing_step;
        std::string error_prefix;
    };
    const fs::path missing = fixtures() / "nowhere" / "zotero.sqlite";
    // The explicit length of 14 keeps the NUL inside the string: 6 characters, the NUL, then 7
    // more. Without it the path would end at "zotero". In the next case the invalid byte 0xff
    // comes back in the message as U+FFFD, the bytes ef bf bd.
    const Case cases[] = {
        {"missing file", missing, Open, "unable to open database file: " + missing.string()},
        {"NUL in the path", fs::path(std::string("zotero\0.sqlite", 14)), Open,
         "Zotero database path contains a NUL character"},
        {"path not valid UTF-8", fs::path("zot\xff.sqlite"), Open,
         "Zotero database path is not valid UTF-8: zot\xef\xbf\xbd.sqlite"},
        {"not a database", fixtures() / "not_a_db" / "zotero.sqlite", Items, "file is not a database"},
        {"no Zotero tables", fixtures() / "no_tables" / "zotero.sqlite", Items, "no such table: items"},
        {"number as a field value", fixtures() / "number_value" / "zotero.sqlite", Items,
         "Invalid column type Integer at index: 7, name: value"},
        {"text not valid UTF-8", fixtures() / "bad_utf8" / "zotero.sqlite", Items,
         "Conversion error from type Text at index: 7, invalid utf-8 sequence of 1 bytes from index 2"},
        {"no attachment table", fixtures() / "no_tables" / "zotero.sqlite", Attachments,
         "no such table: itemAttachments"},
    };
    for (const auto& c : cases) {
        auto conn = open_zotero_db_read_only(c.db);
        if (c.failing_step == Open) {
            ASSERT_FALSE(conn.ok()) << c.name;
            // Only the start of the message is compared, so text after the prefix may vary. A
            // message shorter than the prefix simply compares unequal.
            EXPECT_EQ(conn.error().substr(0, c.error_prefix.size()), c.error_prefix)
                << c.name << ": " << conn.error();
            continue;
        }
        ASSERT_TRUE(conn.ok()) << c.name << ": " << conn.error();
        LogLines log;
        std::string error;
        if (c.failing_step == Items) {
            auto items = load_zotero_items(*conn);
            ASSERT_FALSE(items.ok()) << c.name;
            error = items.error();
        } else {
            auto list = load_zotero_pdf_attachments(*conn, c.db, log.sink());
            ASSERT_FALSE(list.ok()) << c.name;
            error = list.error();
        }
        EXPECT_EQ(error.substr(0, c.error_prefix.size()), c.error_prefix) << c.name << ": " << error;
    }
}

TEST(ZoteroReader, DatabasePathWithoutParentFolder) {
    auto conn = open_or_die(main_db());
    // The connection is valid, so the failure can come only from the path argument. An empty
    // parent path is not enough to reject a path: "zotero.sqlite" has one too and is accepted
    // above.
    for (const char* path : {"", "/"}) {
        LogLines log;
        auto list = load_zotero_pdf_attachments(conn, path, log.sink());
        ASSERT_FALSE(list.ok()) << path;
        EXPECT_EQ(list.error(), "invalid Zotero database path");
    }
}

TEST(ZoteroReader, LockedDatabaseFailsAfterTheBusyTimeout) {
    TempDir tmp;
    const fs::path db = tmp.path() / "zotero.sqlite";
    // The exclusive lock is taken on a copy, so the shared fixture stays readable for other tests.
    fs::copy_file(main_db(), db);
    auto holder = sqlite::Connection::open(db.string(), sqlite::OpenMode::ReadWrite);
    ASSERT_TRUE(holder.ok()) << holder.error();
    ASSERT_TRUE(holder->execute_batch("BEGIN EXCLUSIVE").ok());

    // Opening succeeds despite the lock, because SQLite asks for a read lock only when a statement
    // runs. The short timeout bounds how long each load below waits before it gives up.
    auto conn = open_zotero_db_read_only(db, /*busy_timeout_ms=*/50);
    ASSERT_TRUE(conn.ok()) << conn.error();
    auto items = load_zotero_items(*conn);
    ASSERT_FALSE(items.ok());
    EXPECT_EQ(items.error(), "database is locked");
    LogLines log;
    auto list = load_zotero_pdf_attachments(*conn, db, log.sink());
    ASSERT_FALSE(list.ok());
    EXPECT_EQ(list.error(), "database is locked");

    ASSERT_TRUE(holder->execute_batch("ROLLBACK").ok());
    // The same connection loads once the lock is gone, so the earlier failures did not leave it
    // unusable.
    EXPECT_TRUE(load_zotero_items(*conn).ok());
}

TEST(ZoteroReader, NeverWritesTheDatabase) {
    auto conn = open_or_die(main_db());
    // SQLite refuses the statement on a read-only connection, which also leaves the shared fixture
    // unchanged.
    EXPECT_EQ(conn.execute_batch("CREATE TABLE extra (x)").error(), "attempt to write a readonly database");
}

}  // namespace
}  // namespace tessarka::zotero
