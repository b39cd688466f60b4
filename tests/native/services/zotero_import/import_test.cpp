/*
 * Imports fixture Zotero databases into a temporary account and checks what is left behind.
 * ImportTest supplies an application data folder with one initialised account; run() calls
 * import_zotero_database with an empty environment and collects the log. The tests then compare
 * the counts returned, the rows, the copied PDFs and the log lines, first for imports that
 * succeed, then for stages that fail, a locked database and repeated imports. Tests that compare
 * time stamps pin the wall clock before run(). The ZoteroImportRecords tests at the end call
 * single helpers without a database.
 */
#include "services/zotero_import/import.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <set>

#include "db/account_db.h"
#include "repositories/files.h"
#include "repositories/items.h"
#include "repositories/libraries.h"
#include "repositories/meta.h"
#include "services/library/account_init.h"
#include "services/library/soft_delete.h"
#include "services/library/upserts.h"
#include "services/zotero_import/import_records.h"
#include "support/time.h"
#include "tests/native/services/zotero_import/test_support.h"

namespace tessarka::zotero {
namespace {

namespace fs = std::filesystem;
using records::LocalFileRecord;
using records::LocalItemRecord;
using records::LocalLibraryRecord;
using testing::LogLines;
using testing::TempDir;

constexpr const char* kAccount = "acct";
constexpr const char* kLibrary = "lib-1";
constexpr const char* kLibraryName = "My Zotero";

// Adds a calendar day and a time of day. The sum is in milliseconds and is widened to nanoseconds,
// the unit WallTime is built from here.
WallTime at(std::chrono::sys_days day, std::chrono::milliseconds time_of_day) {
    return WallTime(
        std::chrono::duration_cast<std::chrono::nanoseconds>(day.time_since_epoch() + time_of_day));
}
// 18367504 ms is 5 h (18000 s) + 6 min (360 s) + 7.504 s, the time of day in kStartText.
const WallTime kStart =
    at(std::chrono::sys_days{std::chrono::year{2025} / 3 / 4}, std::chrono::milliseconds{18367504});
constexpr const char* kStartText = "2025-03-04T05:06:07.504+00:00";

// Each fixture is a folder of its own with the database inside. Its storage folder lies beside the
// database, which is why the tests reach attachments through parent_path().
fs::path case_db(const char* name) {
    return testing::case_fixtures() / name / "zotero.sqlite";
}

// Binary mode, so the bytes can be hashed and compared as stored. A file that cannot be opened
// reads as empty text.
std::string read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Lets the test work out the expected file ids and names from the source PDF instead of taking
// them from the import. Each byte gives two lower-case digits, high half first: 0xA7 becomes "a7",
// and the 32 bytes of a SHA-256 give 64 characters.
std::string sha256_hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < size; ++i) {
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 0xF];
    }
    return out;
}

// An application data folder with one initialised account.
class ImportTest : public ::testing::Test {
  protected:
    // The import refuses an account that was never initialised, so this has to succeed before
    // run() is of any use. GoogleTest builds a new fixture object for each test, so each one
    // starts with its own folder.
    void SetUp() override {
        auto status = library::init_account_db(app(), kAccount);
        ASSERT_TRUE(status.ok()) << status.error();
    }

    // A new, empty application data folder with the account initialised again.
    void reset_app() {
        // The new folder is created before the old TempDir is destroyed. Paths taken from app() or
        // files_dir() before this point still name the old folder, so ask for them again
        // afterwards.
        dir_ = std::make_unique<TempDir>();
        auto status = library::init_account_db(app(), kAccount);
        ASSERT_TRUE(status.ok()) << status.error();
    }

    // Built from dir_ on each call, so it follows reset_app().
    db::AppDataDir app() const { return db::AppDataDir(dir_->path()); }
    // Where the managed copies of this account are kept. The folder need not exist yet;
    // store_listing() allows for that.
    fs::path files_dir() const { return dir_->path() / "accounts" / kAccount / "files"; }

    // Opens a new connection on each call. A failure is recorded first and then ends the program,
    // because there is no connection to return.
    sqlite::Connection account_db() {
        auto conn = db::open_account_db(app(), kAccount);
        if (!conn) {
            ADD_FAILURE() << conn.error();
            std::abort();
        }
        return std::move(conn).value();
    }

    // Changes the account database behind the import's back, to plant a trigger or edit rows. The
    // text may hold several statements.
    void exec(const std::string& sql) {
        auto conn = account_db();
        ASSERT_TRUE(conn.execute_batch(sql).ok()) << sql;
    }

    // Gives -1 when the statement cannot be prepared or run. No COUNT yields that, so a broken
    // query shows up as a mismatch and not as zero rows.
    std::int64_t count(const std::string& sql) {
        auto conn = account_db();
        auto stmt = conn.prepare(sql);
        if (!stmt) return -1;
        auto n = sqlite::query_single_integer(*stmt);
        return n ? *n : -1;
    }

    // File names alone, in a set, so the order in which the folder is listed does not matter. An
    // absent folder counts as an empty store.
    std::set<std::string> store_listing() const {
        std::set<std::string> names;
        if (fs::exists(files_dir()))
            for (const auto& entry : fs::directory_iterator(files_dir()))
                names.insert(entry.path().filename());
        return names;
    }

    // The import with library id and name fixed. With nullopt for the path the search has to fail,
    // because the environment is empty; an installed Zotero on the test machine therefore cannot
    // be picked up.
    Result<ZoteroImportResult> run(const std::optional<std::string>& path, LogLines& log,
                                   std::string_view account = kAccount) {
        ZoteroImportOptions options;
        options.env = [](const char*) { return std::optional<std::string>(); };  // no HOME, no APPDATA
        // Kept short for the locked database test, where the lock is held for the whole call and a
        // longer wait would change nothing.
        options.zotero_busy_timeout_ms = 50;
        return import_zotero_database(app(), account, kLibrary, kLibraryName, path, log.sink(), options);
    }

    // A pointer, so that reset_app() can swap the folder in the middle of a test. It is filled
    // before SetUp() runs.
    std::unique_ptr<TempDir> dir_ = std::make_unique<TempDir>();
};

// Fills in what the fixture items have in common; the caller adds the DOI, the abstract and
// Zotero's own time stamps where an item has them. The row id joins the Zotero library key and the
// item key, as in "zotero:1:AAAA1111".
LocalItemRecord expected_item(std::string key, std::string title, std::optional<std::string> authors,
                              std::optional<std::string> year, std::string type, std::string raw) {
    LocalItemRecord r;
    r.id = "zotero:1:" + key;
    r.account_id = kAccount;
    r.library_id = kLibrary;
    r.zotero_library_key = "1";
    r.zotero_item_key = key;
    r.title = std::move(title);
    r.authors_json = std::move(authors);
    r.year = std::move(year);
    r.item_type = std::move(type);
    r.origin = "zotero";
    r.sync_status = "pending_upload";
    r.local_version = 1;
    r.created_at = kStartText;
    r.updated_at = kStartText;
    r.raw_zotero_json = std::move(raw);
    return r;
}

// The import of the case library: every row it writes, the managed copies, the job row and the log.
TEST_F(ImportTest, ImportsTheCaseLibraryRowByRow) {
    // Pinned before the import, so the library, item, file and job rows can all be compared with
    // kStartText.
    ScopedWallClock clock([] { return kStart; });
    const fs::path db = case_db("main");
    const fs::path storage = db.parent_path() / "storage";
    LogLines log;
    auto result = run(db.string(), log);
    ASSERT_TRUE(result.ok()) << result.error();

    // The id differs from run to run, so its shape is checked: a random (version 4) UUID, with a 4
    // opening the third group and 8, 9, a or b the fourth. The actual value is used again below
    // for the job row and the log.
    EXPECT_TRUE(std::regex_match(
        result->job_id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << result->job_id;
    EXPECT_EQ(result->account_id, kAccount);
    EXPECT_EQ(result->target_library_id, kLibrary);
    EXPECT_EQ(result->resolved_db_path, db.string());
    // The counts overlap. Of 8 loaded items, 6 are imported and 2 skipped; item 9 is one of the 6
    // and is counted as failed as well, because its row is written although its PDF could not be
    // copied.
    EXPECT_EQ(result->imported_count, 6);
    EXPECT_EQ(result->skipped_count, 2);  // items 3 and 4: no usable title
    EXPECT_EQ(result->failed_count, 1);   // item 9: its "PDF" is a folder

    auto conn = account_db();
    auto libraries = repositories::list_libraries(conn, kAccount);
    ASSERT_TRUE(libraries.ok()) << libraries.error();
    // Whole records are compared. A field not set here must come back at its default, so a column
    // written by mistake is noticed too.
    LocalLibraryRecord library;
    library.id = kLibrary;
    library.account_id = kAccount;
    library.name = kLibraryName;
    library.description = "Imported from Zotero";
    library.origin = "local";
    library.sync_status = "pending_upload";
    library.local_version = 1;
    library.created_at = kStartText;
    library.updated_at = kStartText;
    EXPECT_EQ(*libraries, std::vector<LocalLibraryRecord>{library});

    // The raw JSON has its keys in alphabetical order, inside "fields" as well, and no spaces
    // between tokens. The title "  Spaced Title  " keeps its blanks. The years come from the
    // dates: "2019-03-00 2019-03" gives 2019, "March 2021" gives 2021, and "99" gives none.
    std::vector<LocalItemRecord> items = {
        expected_item(
            "AAAA1111", "Deep Learning for Proteins", R"(["Ada Lovelace","Alan"])", "2019", "journalArticle",
            R"({"authors":["Ada Lovelace","Alan"],"fields":{"DOI":"10.1000/xyz","abstractNote":"We study )"
            R"(folding.","date":"2019-03-00 2019-03","title":"Deep Learning for Proteins","url":)"
            R"("https://example.org/a"},"itemID":1,"itemType":"journalArticle","key":"AAAA1111","libraryID":1})"),
        expected_item(
            "BBBB2222", "  Spaced Title  ", R"(["Grace Hopper","Turing"])", "2021", "book",
            R"({"authors":["Grace Hopper","Turing"],"fields":{"date":"March 2021","title":"  Spaced Title  "},)"
            R"("itemID":2,"itemType":"book","key":"BBBB2222","libraryID":1})"),
        expected_item(
            "IIII9999", "Only title", std::nullopt, std::nullopt, "preprint",
            R"({"authors":[],"fields":{"date":"99","title":"Only title"},"itemID":9,"itemType":"preprint",)"
            R"("key":"IIII9999","libraryID":1})"),
        expected_item(
            "JJJJ2020", "Twice prefixed", std::nullopt, std::nullopt, "journalArticle",
            R"({"authors":[],"fields":{"title":"Twice prefixed"},"itemID":20,"itemType":"journalArticle",)"
            R"("key":"JJJJ2020","libraryID":1})"),
        expected_item("KKKK2121", "Parent of a trashed PDF", std::nullopt, std::nullopt, "journalArticle",
                      R"({"authors":[],"fields":{"title":"Parent of a trashed PDF"},"itemID":21,)"
                      R"("itemType":"journalArticle","key":"KKKK2121","libraryID":1})"),
        expected_item(
            "LLLL3030", "Über Straße — 中文", std::nullopt, std::nullopt, "journalArticle",
            R"({"authors":[],"fields":{"title":"Über Straße — 中文"},"itemID":30,"itemType":"journalArticle",)"
            R"("key":"LLLL3030","libraryID":1})"),
    };
    // Just the first item has a DOI, an abstract and time stamps of its own; the others are
    // expected to carry the time of the import.
    items[0].doi = "10.1000/xyz";
    items[0].abstract_text = "We study folding.";
    items[0].created_at = "2020-01-02 03:04:05";  // Zotero's own texts, unchanged
    items[0].updated_at = "2021-02-03 04:05:06";
    // The loop below looks up the wanted ids one by one and would not notice an extra row; this
    // count does.
    EXPECT_EQ(count("SELECT COUNT(*) FROM items"), static_cast<std::int64_t>(items.size()));
    for (const auto& want : items) {
        auto got = repositories::get_item(conn, kAccount, want.id);
        ASSERT_TRUE(got.ok()) << got.error();
        ASSERT_TRUE(got->has_value()) << want.id;
        EXPECT_EQ(**got, want);
    }

    // One row per copied PDF; the two items that share a content share one managed copy.
    struct FileCase {
        const char* item_key;
        const char* source;  // below storage/
        const char* filename;
    };
    const FileCase file_cases[] = {
        {"AAAA1111", "ATTACH11/first.pdf", "first.pdf"},
        {"BBBB2222", "ATTACH13/paper.pdf", "paper.pdf"},
        {"JJJJ2020", "ATTACH18/double.pdf", "double.pdf"},
        {"KKKK2121", "ATTACH19/trashed.pdf", "trashed.pdf"},
        {"LLLL3030", "ATTACH31/sub/inner.pdf", "sub/inner.pdf"},
    };
    std::vector<std::string> item_ids;
    // Compared below as a whole list, so the order of file_cases matters as well as the contents.
    std::vector<LocalFileRecord> want_files;
    std::set<std::string> want_store;
    for (const auto& c : file_cases) {
        const fs::path source = storage / c.source;
        const std::string bytes = read_bytes(source);
        const std::string sha = sha256_hex(bytes);
        LocalFileRecord f;
        f.item_id = std::string("zotero:1:") + c.item_key;
        // The id joins item and content hash: the same PDF on the same item gives the same row
        // again, a changed PDF gives a new one. The managed name below depends on the hash alone,
        // which is how two items come to share one copy.
        f.id = "zotero-file:" + f.item_id + ":" + sha;
        f.account_id = kAccount;
        f.file_role = "primary_pdf";
        f.storage_type = "managed_local";
        f.managed_rel_path = sha + ".pdf";
        f.original_source_path = source.string();
        f.original_file_name = c.filename;
        f.mime_type = "application/pdf";
        f.file_size = static_cast<std::int64_t>(bytes.size());
        f.sha256 = sha;
        f.availability_status = "available";
        f.copy_status = "copied";
        f.created_at = kStartText;
        f.updated_at = kStartText;
        item_ids.push_back(f.item_id);
        want_files.push_back(f);
        want_store.insert(f.managed_rel_path);
        // Reads the copy under its managed name, so the name and the content are checked together.
        EXPECT_EQ(read_bytes(files_dir() / f.managed_rel_path), bytes) << c.source;
    }
    auto files = repositories::list_files_of_items(conn, kAccount, item_ids);
    ASSERT_TRUE(files.ok()) << files.error();
    EXPECT_EQ(*files, want_files);
    EXPECT_EQ(count("SELECT COUNT(*) FROM item_files"), 5);
    // Makes sure that the fixture really holds a repeated PDF; with five different ones the
    // comparison of the store would say nothing about sharing.
    EXPECT_EQ(want_store.size(), 4u);
    EXPECT_EQ(store_listing(), want_store);

    auto flag = repositories::get_meta_value(conn, "initial_sync_completed");
    ASSERT_TRUE(flag.ok()) << flag.error();
    EXPECT_EQ(*flag, std::optional<std::string>("true"));

    // The whole row is read as one text. In SQLite, joining NULL with || makes the entire result
    // NULL, so error_message goes through quote(), which writes the word NULL instead.
    auto job = conn.prepare(
        "SELECT id || '|' || account_id || '|' || source_type || '|' || source_path || '|' || status"
        " || '|' || imported_count || '|' || skipped_count || '|' || failed_count || '|' ||"
        " quote(error_message) || '|' || created_at || '|' || finished_at FROM zotero_import_jobs");
    ASSERT_TRUE(job.ok()) << job.error();
    ASSERT_TRUE(*job->step());
    EXPECT_EQ(*sqlite::read_text_column(*job, 0), result->job_id + "|acct|sqlite|" + db.string() +
                                                      "|completed|6|2|1|NULL|" + kStartText + "|" +
                                                      kStartText);
    // No second row: one import leaves one job.
    EXPECT_FALSE(*job->step());

    // The lines of the walk come in the item map's own order.
    const std::string p = "[zotero-import] ";
    std::vector<std::string> lines = log.lines();
    // These two lines enclose the stretch whose order is not fixed. Just the lines between them
    // are sorted; the rest is compared in the order in which it was logged.
    const auto walk_begin =
        std::find(lines.begin(), lines.end(), p + "loaded_items=8 loaded_pdf_attachments=9");
    const auto walk_end = std::find(lines.begin(), lines.end(), p + "upserted_items count=6");
    ASSERT_TRUE(walk_begin != lines.end() && walk_end != lines.end());
    std::sort(walk_begin + 1, walk_end);
    // Between the two count lines the entries stand in sorted order, copy_pdf_failed before skip.
    // Attachments with a missing file, or with a key or name that leads out of the storage folder
    // (.., /etc/passwd, sub/../../x.pdf), are dropped while loading and do not add to
    // failed_count, which stays at 1.
    const std::vector<std::string> expected_lines = {
        p +
            "start account_id=acct target_library_id=lib-1 target_library_name=My Zotero "
            "provided_db_path=Some(\"" +
            db.string() + "\")",
        p + "resolved_db_path=" + db.string(),
        p + "job_id=" + result->job_id + " opened_local_and_zotero_db",
        p + "skip_attachment key=ATTACH10 filename=missing.pdf reason=file_missing path=" +
            (storage / "ATTACH10/missing.pdf").string(),
        p + "skip_attachment key=.. filename=evil.pdf reason=unsafe_path",
        p + "skip_attachment key=ATTACH24 filename=/etc/passwd reason=unsafe_path",
        p + "skip_attachment key=ATTACH29 filename=sub/../../x.pdf reason=unsafe_path",
        p + "loaded_items=8 loaded_pdf_attachments=9",
        p + "copy_pdf_failed item_id=9 key=IIII9999 source=" + (storage / "ATTACH17/").string() +
            " error=source path is not a file",
        p + "skip item_id=3 key=CCCC3333 reason=empty_title",
        p + "skip item_id=4 key=DDDD4444 reason=empty_title",
        p + "upserted_items count=6",
        p + "upserted_item_files count=5",
        p + "marked_initial_sync_completed=true",
        p + "completed job_id=" + result->job_id +
            " imported_count=6 skipped_count=2 failed_count=1 persisted_item_files=5",
    };
    EXPECT_EQ(lines, expected_lines);
}

// Shows how the counts relate to what is written. In "extras" one of the 2 imported items also
// fails its PDF, so failed is 1 with no file row and no stored file, yet the flag is set. In
// "untitled" nothing is imported and the flag stays unset, but the import still succeeds.
TEST_F(ImportTest, CountsOfSkippedAndFailedItems) {
    struct Case {
        const char* fixture;
        std::string account;  // blanks around it select the same account and are written as sent
        std::int64_t imported, skipped, failed, file_rows;
        bool flag_set;
        std::size_t store_files;
    };
    const Case cases[] = {
        // A titled item without PDF counts once, as imported; an untitled item is skipped and its
        // PDF is not copied; a PDF stored as "paper.txt" is refused by the store.
        {"extras", "  acct  ", 2, 1, 1, 0, true, 0},
        // No titled item: library and job row only, the flag stays unset.
        {"untitled", "acct", 0, 2, 0, 0, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        // The row counts below are totals for the database, so each case needs an empty one.
        reset_app();
        LogLines log;
        auto result = run(case_db(c.fixture).string(), log, c.account);
        ASSERT_TRUE(result.ok()) << result.error();
        EXPECT_EQ(result->account_id, c.account);
        EXPECT_EQ(result->imported_count, c.imported);
        EXPECT_EQ(result->skipped_count, c.skipped);
        EXPECT_EQ(result->failed_count, c.failed);
        EXPECT_EQ(count("SELECT COUNT(*) FROM items"), c.imported);
        EXPECT_EQ(count("SELECT COUNT(*) FROM item_files"), c.file_rows);
        EXPECT_EQ(count("SELECT COUNT(*) FROM app_meta WHERE key = 'initial_sync_completed'"),
                  c.flag_set ? 1 : 0);
        // count() opens the database of kAccount while the query looks for the id with its blanks.
        // A hit shows that "  acct  " reached the same database and that the rows keep the id as
        // it was sent.
        const std::string quoted = "'" + c.account + "'";
        EXPECT_EQ(count("SELECT COUNT(*) FROM libraries WHERE account_id = " + quoted), 1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM items WHERE account_id = " + quoted), c.imported);
        EXPECT_EQ(count("SELECT COUNT(*) FROM zotero_import_jobs WHERE account_id = " + quoted), 1);
        EXPECT_EQ(store_listing().size(), c.store_files);
        const auto lines = log.lines();
        const auto has_prefix = [&lines](const std::string& prefix) {
            return std::any_of(lines.begin(), lines.end(),
                               [&](const auto& l) { return l.starts_with(prefix); });
        };
        // Each of these lines has to appear exactly when there is something to report; a count of
        // 0 is not logged.
        EXPECT_EQ(has_prefix("[zotero-import] upserted_items count="), c.imported > 0);
        EXPECT_EQ(has_prefix("[zotero-import] upserted_item_files count="), c.file_rows > 0);
        EXPECT_EQ(has_prefix("[zotero-import] marked_initial_sync_completed=true"), c.flag_set);
    }
    // Runs in the folder left by the last case, since just the log is of interest here.
    LogLines log;
    ASSERT_TRUE(run(case_db("extras").string(), log).ok());
    const auto lines = log.lines();
    // The file is refused because it is not named as a PDF. The line must appear exactly once,
    // with the full source path and the store's own error.
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "[zotero-import] copy_pdf_failed item_id=4 key=TEXTNAME source=" +
                             (case_db("extras").parent_path() / "storage/ATTACH05/paper.txt").string() +
                             " error=only pdf files are supported"),
              1);
}

// Each case may plant a trigger, runs one import that has to fail, and then checks the answer, the
// last log line and the rows left. The stages write the library, the items, the file rows, the
// flag and the job, in that order, and earlier writes are not undone. The expected rows therefore
// grow down the table until just the job is absent.
TEST_F(ImportTest, FailedStagesAnswerTheirTextsAndLeaveWhatTheyWrote) {
    struct After {
        std::int64_t libraries, items, files, flag, jobs;
        // Can exceed `files`: when the items are refused there are 4 stored copies and no file
        // row, because the PDFs are copied before the items are written.
        std::size_t store_files;
    };
    struct Case {
        const char* name;
        std::string setup_sql;  // run on the account database first
        std::optional<std::string> path;
        std::string account;
        std::string answer;
        std::optional<std::string> stage_line;  // the last log line, when a stage failed
        After after;
    };
    const std::string main = case_db("main").string();
    const std::string missing = (testing::case_fixtures() / "nowhere" / "zotero.sqlite").string();
    const std::string folder = case_db("main").parent_path().string();
    // Kept apart from the application folder, so that reset_app() does not remove it between
    // cases.
    TempDir special;
    const std::string fifo = (special.path() / "zotero.sqlite").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A database whose rollback journal has a FIFO in its place.
    const std::string fifo_journal_db = (special.path() / "journal" / "zotero.sqlite").string();
    fs::create_directories(special.path() / "journal");
    fs::copy_file(case_db("main"), fifo_journal_db);
    // SQLite looks for the rollback journal at the database path with "-journal" appended, so the
    // FIFO has to have exactly this name.
    ASSERT_EQ(::mkfifo((fifo_journal_db + "-journal").c_str(), 0600), 0);
    const std::string blocked = "blocked by the test";
    // Builds a trigger that aborts inserts into one table. SQLite reports the text given to RAISE
    // as the error, so it can be expected word for word. The condition narrows it: with "(SELECT
    // COUNT(*) FROM item_files) >= 2" two rows go in and the third is stopped, whereas the default
    // "1" refuses the first one already.
    auto refuse = [&](const char* table, const char* when = "1") {
        return std::string("CREATE TRIGGER refuse BEFORE INSERT ON ") + table + " WHEN " + when +
               " BEGIN SELECT RAISE(ABORT, '" + blocked + "'); END;";
    };
    // Expected wherever the failure comes before the library row has been written.
    const After nothing{0, 0, 0, 0, 0, 0};
    // The answer and the log can differ. For a path that is missing or not found the user gets
    // kZoteroNotFoundText, while the log keeps the actual cause.
    const Case cases[] = {
        {"given path missing", "", missing, kAccount, std::string(kZoteroNotFoundText),
         "stage_failed stage=resolve_zotero_db_path error=provided Zotero database path does not exist",
         nothing},
        // The search fails before the account is looked at, even one that was never initialised.
        {"nothing found", "", std::nullopt, "nobody", std::string(kZoteroNotFoundText),
         "stage_failed stage=resolve_zotero_db_path error=unable to locate Zotero database automatically",
         nothing},
        {"empty account id", "", main, "", "accountId is required", std::nullopt, nothing},
        {"account never initialised", "", main, "nobody", "account database is not initialized", std::nullopt,
         nothing},
        {"folder in place of the database", "", folder, kAccount, "disk I/O error: " + folder,
         "stage_failed stage=open_zotero_db_read_only error=disk I/O error: " + folder, nothing},
        // Opening a FIFO would wait for a writer: it is refused before anything opens it.
        {"FIFO in place of the database", "", fifo, kAccount,
         "Zotero database is not a regular file: " + fifo,
         "stage_failed stage=open_zotero_db_read_only error=Zotero database is not a regular file: " + fifo,
         nothing},
        {"FIFO in place of the journal", "", fifo_journal_db, kAccount,
         "Zotero database is not a regular file: " + fifo_journal_db + "-journal",
         "stage_failed stage=open_zotero_db_read_only error=Zotero database is not a regular file: " +
             fifo_journal_db + "-journal",
         nothing},
        {"not a database", "", case_db("not_a_db").string(), kAccount, "file is not a database",
         "stage_failed stage=load_zotero_items error=file is not a database", nothing},
        {"field value of another type", "", case_db("number_value").string(), kAccount,
         "Invalid column type Integer at index: 7, name: value",
         "stage_failed stage=load_zotero_items error=Invalid column type Integer at index: 7, name: value",
         nothing},
        {"library refused", refuse("libraries"), main, kAccount, blocked,
         "stage_failed stage=upsert_local_library error=" + blocked, nothing},
        {"items refused",
         refuse("items"),
         main,
         kAccount,
         blocked,
         "stage_failed stage=upsert_items error=" + blocked,
         {1, 0, 0, 0, 0, 4}},
        {"third file row refused",
         refuse("item_files", "(SELECT COUNT(*) FROM item_files) >= 2"),
         main,
         kAccount,
         blocked,
         "stage_failed stage=insert_item_file error=" + blocked,
         {1, 6, 2, 0, 0, 4}},
        {"flag refused",
         refuse("app_meta", "NEW.key = 'initial_sync_completed'"),
         main,
         kAccount,
         blocked,
         "stage_failed stage=set_initial_sync_completed error=" + blocked,
         {1, 6, 5, 0, 0, 4}},
        {"job row refused",
         refuse("zotero_import_jobs"),
         main,
         kAccount,
         blocked,
         "stage_failed stage=insert_import_job error=" + blocked,
         {1, 6, 5, 1, 0, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Comes before the setup SQL, because the trigger lives in the database that this
        // replaces.
        reset_app();
        if (!c.setup_sql.empty()) exec(c.setup_sql);

        LogLines log;
        auto result = run(c.path, log, c.account);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), c.answer);
        const auto lines = log.lines();
        ASSERT_FALSE(lines.empty());
        // A failed stage is logged once and last, so nothing is attempted visibly after it. Cases
        // without a stage line fail at the account check, which names no stage.
        const auto stage_lines = std::count_if(lines.begin(), lines.end(), [](const auto& l) {
            return l.find("stage_failed") != std::string::npos;
        });
        if (c.stage_line) {
            EXPECT_EQ(lines.back(), "[zotero-import] " + *c.stage_line);
            EXPECT_EQ(stage_lines, 1);
        } else {
            EXPECT_EQ(stage_lines, 0);
        }
        // These counts read the database of kAccount, also in the cases that ran with another
        // account id; those must not have written to it.
        EXPECT_EQ(count("SELECT COUNT(*) FROM libraries"), c.after.libraries);
        EXPECT_EQ(count("SELECT COUNT(*) FROM items"), c.after.items);
        EXPECT_EQ(count("SELECT COUNT(*) FROM item_files"), c.after.files);
        EXPECT_EQ(count("SELECT COUNT(*) FROM app_meta WHERE key = 'initial_sync_completed'"), c.after.flag);
        EXPECT_EQ(count("SELECT COUNT(*) FROM zotero_import_jobs"), c.after.jobs);
        EXPECT_EQ(store_listing().size(), c.after.store_files);
    }
}

// The default place holds a FIFO: refused like a given one, and the next import goes on.
TEST_F(ImportTest, AFifoAtTheDefaultPathIsRefused) {
    TempDir home;
    const fs::path fifo = home.path() / "Zotero" / "zotero.sqlite";
    fs::create_directories(fifo.parent_path());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Filled in here because run() hides HOME. The lookup refers to the local folder, which
    // outlives the call, and knows no other variable.
    ZoteroImportOptions options;
    options.env = [&](const char* name) {
        return std::string_view(name) == "HOME" ? std::optional<std::string>(home.path().string())
                                                : std::nullopt;
    };
    LogLines log;
    auto result =
        import_zotero_database(app(), kAccount, kLibrary, kLibraryName, std::nullopt, log.sink(), options);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "Zotero database is not a regular file: " + fifo.string());
    EXPECT_EQ(count("SELECT COUNT(*) FROM libraries"), 0);
    // Uses the same account again: the refused import must not leave behind anything that blocks
    // the next one.
    EXPECT_TRUE(run(case_db("main").string(), log).ok());
}

// The path is resolved before the account is checked, so both cases get the start line and the
// resolved path. An empty id then stops without a further line, while an unknown account adds one
// that names no stage.
TEST_F(ImportTest, EarlyFailuresLogOnlyTheirOwnLines) {
    const std::string main = case_db("main").string();
    const std::string p = "[zotero-import] ";
    struct Case {
        std::string account;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"",
         {p +
              "start account_id= target_library_id=lib-1 target_library_name=My Zotero "
              "provided_db_path=Some(\"" +
              main + "\")",
          p + "resolved_db_path=" + main}},
        {"nobody",
         {p +
              "start account_id=nobody target_library_id=lib-1 target_library_name=My Zotero "
              "provided_db_path=Some(\"" +
              main + "\")",
          p + "resolved_db_path=" + main, p + "account database is not initialized"}},
    };
    for (const auto& c : cases) {
        LogLines log;
        EXPECT_FALSE(run(main, log, c.account).ok());
        EXPECT_EQ(log.lines(), c.lines) << c.account;
    }
}

// A lock held by another connection does not stop the open stage; it shows when the items are
// first read. The test then releases the lock and imports the same file.
TEST_F(ImportTest, LockedZoteroDatabaseAnswersTheFixedText) {
    TempDir tmp;
    const fs::path db = tmp.path() / "zotero.sqlite";
    // A private copy, so that the lock does not fall on the shared fixture.
    fs::copy_file(case_db("main"), db);
    auto holder = sqlite::Connection::open(db.string(), sqlite::OpenMode::ReadWrite);
    ASSERT_TRUE(holder.ok()) << holder.error();
    // EXCLUSIVE takes the lock at once; a plain BEGIN would wait for the first statement, and the
    // import would find the database free.
    ASSERT_TRUE(holder->execute_batch("BEGIN EXCLUSIVE").ok());

    LogLines log;
    auto result = run(db.string(), log);
    ASSERT_FALSE(result.ok());
    // Tells the user that the database is in use and that Zotero has to be quit completely before
    // trying again. The log keeps SQLite's own message.
    EXPECT_EQ(result.error(), "Zotero 数据库当前被占用，请先完全退出 Zotero 后再重试导入。");
    EXPECT_EQ(log.lines().back(),
              "[zotero-import] stage_failed stage=load_zotero_items error=database is locked");
    EXPECT_EQ(count("SELECT COUNT(*) FROM libraries"), 0);

    // Success after the release shows that the failed attempt left nothing in the way, neither in
    // the Zotero file nor in the account.
    ASSERT_TRUE(holder->execute_batch("ROLLBACK").ok());
    EXPECT_TRUE(run(db.string(), log).ok());
}

// A second run writes the same ids again: rows are replaced whole, a changed PDF adds a file row.
TEST_F(ImportTest, ImportingTwiceWritesTheSameIds) {
    TempDir tmp;
    // The whole folder is copied, because a PDF is changed below and the storage has to lie beside
    // the database.
    fs::copy(case_db("main").parent_path(), tmp.path() / "zotero", fs::copy_options::recursive);
    const fs::path db = tmp.path() / "zotero" / "zotero.sqlite";
    LogLines log;
    // Declared outside the block, since its job id is compared later; it needs some value until
    // the import assigns one.
    Result<ZoteroImportResult> first = Err("not run");
    {
        // Ends with this block, so the later clock does not nest inside it.
        ScopedWallClock clock([] { return kStart; });
        first = run(db.string(), log);
        ASSERT_TRUE(first.ok()) << first.error();
    }
    // Sorted by id, so two listings compare equal whatever the row order, and std::includes below
    // gets the sorted ranges it requires.
    const auto ids = [this](const char* table) {
        auto conn = account_db();
        auto stmt = conn.prepare(std::string("SELECT id FROM ") + table + " ORDER BY id");
        std::vector<std::string> out;
        while (*stmt->step()) out.push_back(*sqlite::read_text_column(*stmt, 0));
        return out;
    };
    const auto item_ids = ids("items");
    const auto file_ids = ids("item_files");
    const auto store = store_listing();

    // Gives the rows values that a synchronised account might hold. The second import has to
    // overwrite them: server_id goes back to none, local_version to 1, and the library gets its
    // description and a new created_at.
    exec(
        "UPDATE items SET server_id = 'srv', local_version = 7;"
        "UPDATE libraries SET server_id = 'srv', description = 'mirrored', created_at = 'then'");
    // Truncates and rewrites the PDF of AAAA1111. The stream is a temporary, so it is flushed and
    // closed at the end of this statement, before the import reads the file.
    std::ofstream(tmp.path() / "zotero/storage/ATTACH11/first.pdf", std::ios::binary)
        << "%PDF-1.4\n% changed\n";

    const WallTime later = kStart + std::chrono::hours(1);
    ScopedWallClock clock([later] { return later; });
    auto second = run(db.string(), log);
    ASSERT_TRUE(second.ok()) << second.error();
    EXPECT_NE(second->job_id, first->job_id);
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((std::array{second->imported_count, second->skipped_count, second->failed_count}),
              (std::array<std::int64_t, 3>{6, 2, 1}));

    // The ids are built from Zotero's own keys, so the second run replaces rows and does not add
    // any.
    EXPECT_EQ(ids("items"), item_ids);
    auto conn = account_db();
    auto item = repositories::get_item(conn, kAccount, "zotero:1:BBBB2222");
    ASSERT_TRUE(item.ok() && item->has_value());
    EXPECT_EQ((*item)->server_id, std::nullopt);
    EXPECT_EQ((*item)->local_version, 1);
    auto libraries = repositories::list_libraries(conn, kAccount);
    ASSERT_TRUE(libraries.ok() && libraries->size() == 1);
    EXPECT_EQ(libraries->front().server_id, std::nullopt);
    EXPECT_EQ(libraries->front().description, "Imported from Zotero");
    EXPECT_EQ(libraries->front().created_at, "2025-03-04T06:06:07.504+00:00");

    // The changed PDF of item 1 adds a row and a copy; the earlier row stays, the others are replaced.
    const auto new_file_ids = ids("item_files");
    EXPECT_EQ(new_file_ids.size(), file_ids.size() + 1);
    EXPECT_TRUE(std::includes(new_file_ids.begin(), new_file_ids.end(), file_ids.begin(), file_ids.end()));
    EXPECT_EQ(count("SELECT COUNT(*) FROM item_files WHERE item_id = 'zotero:1:AAAA1111'"), 2);
    // Five rows carry the new time: the four replaced ones and the one for the changed PDF. The
    // earlier row of AAAA1111 keeps its old time, which makes six rows in total.
    EXPECT_EQ(count("SELECT COUNT(*) FROM item_files WHERE updated_at = '2025-03-04T06:06:07.504+00:00'"), 5);
    // The new content has a new hash and so a new name, and the copy made by the first import is
    // kept.
    EXPECT_EQ(store_listing().size(), store.size() + 1);
    // Job rows pile up, one for each run, because each has its own id.
    EXPECT_EQ(count("SELECT COUNT(*) FROM zotero_import_jobs"), 2);
}

// What the user did between two imports stays: an item moved to the Trash is left there (and
// counted with the skipped ones), an item moved there and restored is imported as usual.
TEST_F(ImportTest, ASecondImportKeepsTheTrash) {
    TempDir tmp;
    fs::copy(case_db("main").parent_path(), tmp.path() / "zotero", fs::copy_options::recursive);
    const std::string db = (tmp.path() / "zotero" / "zotero.sqlite").string();
    LogLines log;
    {
        ScopedWallClock clock([] { return kStart; });
        ASSERT_TRUE(run(db, log).ok());
    }
    const std::string trashed = "zotero:1:BBBB2222";
    const std::string restored = "zotero:1:AAAA1111";
    // Both items go to the Trash the way the application does it, so that the restored one has
    // really been there before it comes back.
    ASSERT_TRUE(library::mark_local_items_deleted(app(), kAccount, {trashed, restored}).ok());
    {
        auto conn = account_db();
        auto item = repositories::get_item(conn, kAccount, restored);
        ASSERT_TRUE(item.ok() && item->has_value());
        LocalItemRecord back = **item;
        // Restored by writing the same record back with the mark cleared and with no file records.
        back.is_deleted = false;
        ASSERT_TRUE(library::upsert_local_items(app(), kAccount, {back}, {}).ok());
    }
    // The changed title shows who wrote last: the trashed item must still have it after the second
    // import, and the restored one must have lost it.
    exec("UPDATE items SET title = 'Renamed here' WHERE id IN ('" + trashed + "', '" + restored + "')");

    const WallTime later = kStart + std::chrono::hours(1);
    ScopedWallClock clock([later] { return later; });
    // A log of its own, so that lines from the first import cannot be counted here.
    LogLines second_log;
    auto second = run(db, second_log);
    ASSERT_TRUE(second.ok()) << second.error();
    // The first run gives 6, 2 and 1. The trashed BBBB2222 moves from the imported to the skipped;
    // the restored AAAA1111 stays with the imported.
    EXPECT_EQ((std::array{second->imported_count, second->skipped_count, second->failed_count}),
              (std::array<std::int64_t, 3>{5, 3, 1}));
    const auto lines = second_log.lines();
    EXPECT_EQ(
        std::count(lines.begin(), lines.end(), "[zotero-import] skip item_id=2 key=BBBB2222 reason=deleted"),
        1);

    auto conn = account_db();
    auto kept = repositories::get_item(conn, kAccount, trashed);
    ASSERT_TRUE(kept.ok() && kept->has_value());
    EXPECT_TRUE((*kept)->is_deleted);
    EXPECT_EQ((*kept)->title, "Renamed here");
    auto again = repositories::get_item(conn, kAccount, restored);
    ASSERT_TRUE(again.ok() && again->has_value());
    EXPECT_FALSE((*again)->is_deleted);
    EXPECT_NE((*again)->title, "Renamed here");
    // The Trash mark is also held in item_scopes, and the import has to leave it there as well.
    EXPECT_EQ(count("SELECT COUNT(*) FROM item_scopes WHERE item_id = '" + trashed + "' AND is_deleted = 1"),
              1);
}

// A date that starts in the form YYYY-MM-DD gives its first four digits, or none if they are 0000,
// even when a year follows as in "0000-00-00 Spring 2019". Other text gives the first four ASCII
// digits in a row: "12345" gives 1234, and "19a9 2001" passes over 19 and 9 and gives 2001.
TEST(ZoteroImportRecords, YearOfAZoteroDate) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"2019-03-00 2019-03", "2019"},
        {"March 2021", "2021"},
        {"12345", "1234"},
        {"n.d.", std::nullopt},
        {"99", std::nullopt},
        {" \t1999 ", "1999"},
        {"19a9 2001", "2001"},
        // Zotero's stored form: its parsed year, none when it parsed none.
        {"1991-02-01", "1991"},
        {"2019-00-00 2019", "2019"},
        {"0000-00-00 n.d.", std::nullopt},
        {"0000-00-00 Spring 2019", std::nullopt},
        {"0000-00-00", std::nullopt},
        {"0000", "0000"},  // not the stored form: four digits as typed
        {"", std::nullopt},
        {"\xef\xbc\x92\xef\xbc\x90\xef\xbc\x92\xef\xbc\x91",
         std::nullopt},  // full-width digits are not ASCII
    };
    for (const auto& [date, year] : cases) EXPECT_EQ(year_from_date(date), year) << date;
}

TEST(ZoteroImportRecords, RawJsonAndAuthors) {
    // The first two numbers are the item id 7 and the library id 1. The fields are listed title
    // first and come out DOI first, so the JSON is sorted by key.
    ZoteroItem item{7, 1, "K7", "journalArticle", std::nullopt, std::nullopt, {{"title", "T"}, {"DOI", "D"}},
                    {}};
    EXPECT_EQ(
        raw_zotero_json(item),
        R"({"authors":[],"fields":{"DOI":"D","title":"T"},"itemID":7,"itemType":"journalArticle","key":"K7","libraryID":1})");
    // The second round is about escaping: quotes, backslashes, tabs and newlines, in the names of
    // fields as well as in their values.
    item.authors = {"A \"quoted\" \\ name", "tab\there"};
    item.fields = {{"a\"b", "line\nbreak"}};
    EXPECT_EQ(authors_json(item), R"(["A \"quoted\" \\ name","tab\there"])");
    EXPECT_EQ(raw_zotero_json(item),
              R"({"authors":["A \"quoted\" \\ name","tab\there"],"fields":{"a\"b":"line\nbreak"},)"
              R"("itemID":7,"itemType":"journalArticle","key":"K7","libraryID":1})");
}

TEST(ZoteroImportRecords, StartLineShowsThePathInDebugForm) {
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {std::nullopt, "None"},
        {"", R"(Some(""))"},
        {"/home/u/Zotero/zotero.sqlite", R"(Some("/home/u/Zotero/zotero.sqlite"))"},
        {R"(C:\Users\u\"z".sqlite)", R"(Some("C:\\Users\\u\\\"z\".sqlite"))"},
        {"a\nb\tc\x01", R"(Some("a\nb\tc\u{1}"))"},
        {"\xC2\x85 \xC2\xA0 e\xCC\x81 \xE4\xB8\xAD", R"(Some("\u{85} \u{a0} e\u{301} 中"))"},
    };
    for (const auto& [path, text] : cases) EXPECT_EQ(debug_optional_path(path), text);
}

// An error that contains "database is locked" gives the locked text; otherwise the resolving stage
// gives the not-found text, and the other stages pass the error through. The match is
// case-sensitive, so "Database is Locked" comes back unchanged.
TEST(ZoteroImportRecords, ErrorMapping) {
    struct Case {
        const char* stage;
        const char* error;
        std::string_view answer;
    };
    const Case cases[] = {
        {"load_zotero_items", "database is locked", kZoteroLockedText},
        // The lock test comes first, whatever the stage.
        {"resolve_zotero_db_path", "x: database is locked (5)", kZoteroLockedText},
        {"resolve_zotero_db_path", "unable to locate Zotero database automatically", kZoteroNotFoundText},
        {"upsert_items", "Database is Locked", "Database is Locked"},
        {"insert_item_file", "FOREIGN KEY constraint failed", "FOREIGN KEY constraint failed"},
    };
    for (const auto& c : cases) {
        LogLines log;
        EXPECT_EQ(zotero_error_message(c.stage, c.error, log.sink()), c.answer);
        // The log line holds the stage and the raw error, also where the user is given one of the
        // fixed texts.
        EXPECT_EQ(log.lines(), std::vector<std::string>{std::string("[zotero-import] stage_failed stage=") +
                                                        c.stage + " error=" + c.error});
    }
}

}  // namespace
}  // namespace tessarka::zotero
