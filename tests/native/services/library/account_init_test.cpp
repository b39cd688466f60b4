// init_account_db: the account's folders and database, and the temporary copies of the PDF store
// that a killed process left behind.
#include "services/library/account_init.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "services/file_store/managed_pdf_store.h"
#include "services/file_store/stale_temp_files.h"
#include "tests/native/temp_dir.h"

namespace tessarka::library {
namespace {

namespace fs = std::filesystem;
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

}  // namespace
}  // namespace tessarka::library
