// A writer killed in the middle of a large upsert leaves a database that opens and holds none of it.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "db/account_db.h"
#include "repositories/items.h"
#include "repositories/libraries.h"
#include "services/library/account_init.h"
#include "tests/native/repositories/store_fixture.h"

using namespace tessarka;

namespace {

struct Signal {
    int fd;
    int rows = 0;
};

// Runs inside the child's upsert: once half of the rows are written, tells the parent and waits
// to be killed with the transaction still open.
void on_row(void* arg, int, const char*, const char*, sqlite3_int64) {
    auto* signal = static_cast<Signal*>(arg);
    if (++signal->rows != 50000) return;
    const char byte = 'x';
    if (::write(signal->fd, &byte, 1) != 1) ::_exit(4);
    for (;;) ::pause();
}

}  // namespace

TEST(CrashConsistency, KilledUpsertLeavesNoneOfItsRecords) {
    tessarka::testing::TempDir dir;
    ASSERT_TRUE(library::init_account_db(dir.path(), "u1").ok());
    {
        auto conn = db::open_account_db(dir.path(), "u1");
        ASSERT_TRUE(
            repositories::upsert_libraries(*conn, "u1", {tessarka::testing::make_library("lib")}).ok());
    }
    std::vector<records::LocalItemRecord> records;
    records.reserve(100000);
    for (int i = 0; i < 100000; ++i) {
        auto r = tessarka::testing::make_item("item-" + std::to_string(i));
        r.title = "A title long enough to fill pages " + std::to_string(i);
        r.raw_server_json = std::string(200, 'j');
        records.push_back(std::move(r));
    }

    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        auto conn = db::open_account_db(dir.path(), "u1");
        if (!conn.ok()) ::_exit(2);
        Signal signal{fds[1]};
        sqlite3_update_hook(conn->handle(), on_row, &signal);
        (void)repositories::upsert_items(*conn, "u1", records);
        ::_exit(3);  // never reached: the hook waits for the kill
    }
    ::close(fds[1]);
    pollfd ready{fds[0], POLLIN, 0};
    ASSERT_EQ(::poll(&ready, 1, 60000), 1) << "the child never reached the middle of its upsert";
    char byte = 0;
    ASSERT_EQ(::read(fds[0], &byte, 1), 1);
    ::close(fds[0]);
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

    // The uncommitted half reached the write-ahead log, and none of it counts.
    const auto wal = dir.path() / "accounts" / "u1" / "db" / "tessarka.db-wal";
    EXPECT_GT(std::filesystem::file_size(wal), 1u << 20);
    auto conn = db::open_account_db(dir.path(), "u1");
    ASSERT_TRUE(conn.ok()) << conn.error();
    EXPECT_EQ(tessarka::testing::count(*conn, "SELECT count(*) FROM items"), 0);
    auto check = conn->prepare("PRAGMA integrity_check");
    ASSERT_TRUE(check->step().value());
    EXPECT_EQ(*sqlite::read_text_column(*check, 0), "ok");
    ASSERT_TRUE(repositories::upsert_items(*conn, "u1", {records[0]}).ok());
    EXPECT_EQ(tessarka::testing::count(*conn, "SELECT count(*) FROM items"), 1);
}
