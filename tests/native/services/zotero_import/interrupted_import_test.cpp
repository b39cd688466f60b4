// An import killed part-way: what it leaves, and a second run that completes the library.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "db/account_db.h"
#include "services/file_store/stale_temp_files.h"
#include "services/library/account_init.h"
#include "services/zotero_import/import.h"
#include "tests/native/services/zotero_import/test_support.h"

namespace tessarka::zotero {
namespace {

namespace fs = std::filesystem;
using testing::LogLines;
using testing::TempDir;

constexpr const char* kAccount = "acct";

// A Zotero database of 120 items, 40 of them with a stored PDF, built once per test process.
const fs::path& bench_db() {
    static TempDir dir;
    static const bool built = [] {
        const std::string cmd = "python3 '" + std::string(TESSARKA_SOURCE_DIR) +
                                "/tests/fixtures/zotero/make_zotero_db.py' bench '" + dir.path().string() +
                                "' --items 120 --creators 200 --pdfs 40";
        return std::system(cmd.c_str()) == 0;
    }();
    if (!built) std::abort();
    static const fs::path db = dir.path() / "zotero.sqlite";
    return db;
}

struct Library {
    std::int64_t items = -1, files = -1, jobs = -1, flag = -1;
    std::set<std::string> store;  // every entry of the store folder
    bool operator==(const Library&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Library& l) {
    out << "items=" << l.items << " files=" << l.files << " jobs=" << l.jobs << " flag=" << l.flag
        << " store=[";
    for (const auto& name : l.store) out << name << " ";
    return out << "]";
}

class Account {
  public:
    Account() { EXPECT_TRUE(library::init_account_db(app(), kAccount).ok()); }
    db::AppDataDir app() const { return db::AppDataDir(dir_.path()); }
    fs::path files_dir() const { return dir_.path() / "accounts" / kAccount / "files"; }

    Result<ZoteroImportResult> import(const LogSink& log) const {
        ZoteroImportOptions options;
        options.env = [](const char*) { return std::optional<std::string>(); };
        return import_zotero_database(app(), kAccount, "lib-1", "My Zotero", bench_db().string(), log,
                                      options);
    }

    Library library() const {
        Library l;
        auto conn = db::open_account_db(app(), kAccount);
        if (!conn) return l;
        auto count = [&](const char* sql) -> std::int64_t {
            auto stmt = conn->prepare(sql);
            if (!stmt) return -1;
            auto n = sqlite::query_single_integer(*stmt);
            return n ? *n : -1;
        };
        l.items = count("SELECT COUNT(*) FROM items");
        l.files = count("SELECT COUNT(*) FROM item_files");
        l.jobs = count("SELECT COUNT(*) FROM zotero_import_jobs WHERE status = 'completed'");
        l.flag =
            count("SELECT COUNT(*) FROM app_meta WHERE key = 'initial_sync_completed' AND value = 'true'");
        for (const auto& e : fs::directory_iterator(files_dir()))
            l.store.insert(e.path().filename().string());
        return l;
    }

  private:
    TempDir dir_;
};

// Runs the import in a child process that stops for good at the first log line containing
// `trigger`; the child is killed there. False when it never got there.
bool import_killed_at(const Account& account, const std::string& trigger) {
    int stopped[2];
    if (::pipe(stopped) != 0) return false;
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        ::close(stopped[0]);
        const LogSink sink = [&](std::string_view line) {
            if (line.find(trigger) == std::string_view::npos) return;
            const char byte = 1;
            if (::write(stopped[1], &byte, 1) != 1) ::_exit(2);
            for (;;) ::pause();
        };
        (void)account.import(sink);
        ::_exit(3);  // the trigger never came
    }
    ::close(stopped[1]);
    pollfd p{stopped[0], POLLIN, 0};
    char byte = 0;
    const bool reached = ::poll(&p, 1, 60000) == 1 && ::read(stopped[0], &byte, 1) == 1;
    ::close(stopped[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    return reached && WIFSIGNALED(status);
}

// The import writes in steps that each commit on their own: the library and the items, then the
// file rows of the copies, then the completion flag and the job row. A kill between two steps
// keeps what the earlier ones wrote; running the import again writes the same ids and ends in the
// library a single uninterrupted run makes, and removes the temporary copies the killed run left.
TEST(InterruptedImport, RunningAgainCompletesTheLibrary) {
    Account reference;
    LogLines log;
    ASSERT_TRUE(reference.import(log.sink()).ok());
    const Library whole = reference.library();
    ASSERT_EQ(whole.items, 120);
    ASSERT_EQ(whole.files, 40);
    ASSERT_EQ(whole.store.size(), 40u);

    struct Case {
        const char* trigger;
        std::int64_t items, files, jobs;  // what the killed run leaves
        std::size_t store;
    };
    const Case cases[] = {
        {"opened_local_and_zotero_db", 0, 0, 0, 0},
        {"upserted_items count=", 120, 0, 0, 40},
        {"upserted_item_files count=", 120, 40, 0, 40},
        {"marked_initial_sync_completed", 120, 40, 0, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trigger);
        Account account;
        ASSERT_TRUE(import_killed_at(account, c.trigger));
        const Library left = account.library();
        EXPECT_EQ(left.items, c.items);
        EXPECT_EQ(left.files, c.files);
        EXPECT_EQ(left.jobs, c.jobs);
        EXPECT_EQ(left.store.size(), c.store);

        // A temporary copy of a writer that has ended, as a kill during the copies leaves it.
        std::ofstream(account.files_dir() / ".incoming-999999999-1-abcdef.part") << "%PDF-1.4 partial";
        ASSERT_FALSE(file_store::temp_file_writer_alive({999999999, 1}));

        LogLines again;
        auto result = account.import(again.sink());
        ASSERT_TRUE(result.ok()) << result.error();
        EXPECT_EQ(account.library(), whole);
    }
}

}  // namespace
}  // namespace tessarka::zotero
