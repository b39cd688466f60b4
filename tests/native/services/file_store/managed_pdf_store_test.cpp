// The managed PDF store: the checks on the source, the names it accepts, the digest names, the
// no-replace move, and locating an item's managed file.
#include "services/file_store/managed_pdf_store.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "services/library/account_init.h"
#include "tests/native/repositories/store_fixture.h"

namespace tessarka::file_store {
namespace {

namespace fs = std::filesystem;
using tessarka::testing::TempDir;

// Spelled out here, so the test of the empty file does not depend on sha256_hex.
constexpr std::string_view kEmptyDigest = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
// SHA-256 of "%PDF-1.4 hello".
constexpr std::string_view kHelloContent = "%PDF-1.4 hello";

// Replaces the content of an existing file. The parent folder must already exist, since the stream
// creates only the file.
void write(const fs::path& p, std::string_view content) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

// A file that cannot be opened reads as an empty string.
std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Hashes the bytes in one call, apart from the store's own hashing during a copy. Each byte gives
// two digits, high half first, so 0xe3 becomes "e3" and the 32 bytes become 64 characters.
std::string sha256_hex(std::string_view bytes) {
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

// Every entry of the store folder.
std::vector<std::string> store_entries(const fs::path& files_dir) {
    std::vector<std::string> names;
    // With an error code the iterator does not throw on a missing folder but ends at once, so a
    // store that was never created lists as empty. Names with a leading dot are included, which
    // lets tests see leftover temporary files.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(files_dir, ec)) names.push_back(e.path().filename().string());
    // Directory order is unspecified; sorting makes the list comparable.
    std::sort(names.begin(), names.end());
    return names;
}

// Keeps the sources and the store in separate subfolders of one temporary folder. Only the source
// folder is created up front, so a test can tell whether the store made anything.
class ManagedPdfStoreTest : public ::testing::Test {
  protected:
    fs::path data() const { return tmp_.path() / "data"; }
    fs::path src() const { return tmp_.path() / "src"; }
    fs::path files_dir(const std::string& account = "u1") const {
        return data() / "accounts" / account / "files";
    }
    db::AppDataDir app() const { return data(); }

    void SetUp() override { fs::create_directories(src()); }

    TempDir tmp_;
};

TEST_F(ManagedPdfStoreTest, RefusesSourcesWithTheirTexts) {
    write(src() / "plain.txt", "x");
    fs::create_directories(src() / "folder.pdf");
    // Nothing opens the writing end, so a blocking open for reading would hang the test.
    ASSERT_EQ(::mkfifo((src() / "pipe.pdf").c_str(), 0600), 0);
    // Links are judged by their target: this one is refused as not a file, and the dangling one
    // below counts as missing.
    fs::create_symlink(src() / "folder.pdf", src() / "to-folder.pdf");
    fs::create_symlink(src() / "gone.pdf", src() / "dangling.pdf");
    write(src() / "Paper.PDF", "x");

    struct Case {
        std::string source;
        std::string account;
        std::string error;
    };
    // The table also fixes the order of the checks. "missing.txt" fails for its absence and not
    // its extension, and "/dev/null", which has no pdf extension, fails for its kind.
    const std::vector<Case> cases = {
        {"missing.pdf", "u1", "source file does not exist"},
        {"missing.txt", "u1", "source file does not exist"},
        {"missing.pdf", "", "source file does not exist"},  // source checks come before the account
        {"dangling.pdf", "u1", "source file does not exist"},
        {"folder.pdf", "u1", "source path is not a file"},
        {"to-folder.pdf", "u1", "source path is not a file"},
        {"pipe.pdf", "u1", "source path is not a file"},  // must not block on the FIFO either
        {"/dev/null", "u1", "source path is not a file"},
        {"plain.txt", "u1", "only pdf files are supported"},
        {"Paper.PDF", " \t", "accountId is required"},
        {"Paper.PDF", "a/b", "invalid accountId"},
    };
    for (const auto& c : cases) {
        const std::string path = c.source.front() == '/' ? c.source : (src() / c.source).string();
        auto r = store_managed_pdf(app(), c.account, path);
        ASSERT_FALSE(r.ok()) << c.source;
        EXPECT_EQ(r.error(), c.error) << c.source;
    }
    EXPECT_FALSE(fs::exists(data())) << "no refused source creates anything";
}

TEST_F(ManagedPdfStoreTest, AcceptsOnlyThePdfExtensionInAnyAsciiCase) {
    struct Case {
        std::string path;
        bool accepted;
    };
    // The last dot decides, so "paper.txt.pdf" passes and "paper.pdf.txt" does not. Something must
    // stand before that dot: ".pdf" is refused, while "..pdf" has one more dot in front. In the
    // last case a two-byte UTF-8 letter takes the place of the d and does not count as one.
    const std::vector<Case> cases = {
        {"paper.pdf", true},
        {"Paper.PDF", true},
        {"paper.Pdf", true},
        {"paper.txt.pdf", true},
        {"..pdf", true},
        {"dir.x/paper.pdf", true},
        {"dir\\paper.pdf", true},
        {"paper.pdf.txt", false},
        {"paper.", false},
        {"paper", false},
        {".pdf", false},
        {"..", false},
        {"paper.pdff", false},
        {"paper.pdf\\x", false},
        {"paper.p\xc3\xb0"
         "f",
         false},
    };
    for (const auto& c : cases) EXPECT_EQ(has_pdf_extension(c.path), c.accepted) << c.path;
}

TEST_F(ManagedPdfStoreTest, StoresAnEmptyFileUnderTheDigestOfNothing) {
    write(src() / "empty.pdf", "");
    auto r = store_managed_pdf(app(), "u1", (src() / "empty.pdf").string());
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->sha256, kEmptyDigest);
    // The relative path is a bare file name within the files folder of the account.
    EXPECT_EQ(r->managed_rel_path, std::string(kEmptyDigest) + ".pdf");
    EXPECT_EQ(r->absolute_path, (files_dir() / r->managed_rel_path).string());
    EXPECT_EQ(r->file_size, 0);
    EXPECT_EQ(r->mime_type, "application/pdf");
    EXPECT_FALSE(r->already_exists);
    EXPECT_EQ(store_entries(files_dir()), std::vector<std::string>{r->managed_rel_path});
}

TEST_F(ManagedPdfStoreTest, OneContentIsStoredOncePerAccount) {
    write(src() / "a.pdf", kHelloContent);
    write(src() / "B.PDF", kHelloContent);
    fs::create_symlink(src() / "a.pdf", src() / "link.pdf");
    const std::string name = sha256_hex(kHelloContent) + ".pdf";

    struct Step {
        std::string account;
        fs::path source;
        bool already_exists;
    };
    // The steps run in order on one store, so each meets what the earlier ones left. In the
    // fourth, source and destination are the same file, which has to survive with its content.
    const std::vector<Step> steps = {
        {"u1", src() / "a.pdf", false},   {"u1", src() / "B.PDF", true},  // same content, other name and case
        {"u1", src() / "link.pdf", true},                                 // a link to a regular file passes
        {"u1", files_dir() / name, true},                                 // the stored copy itself
        {"u2", src() / "a.pdf", false},                                   // another account gets its own copy
    };
    for (const auto& s : steps) {
        auto r = store_managed_pdf(app(), s.account, s.source.string());
        ASSERT_TRUE(r.ok()) << s.source << ": " << r.error();
        EXPECT_EQ(r->already_exists, s.already_exists) << s.source;
        EXPECT_EQ(r->managed_rel_path, name);
        EXPECT_EQ(r->absolute_path, (files_dir(s.account) / name).string());
        EXPECT_EQ(r->file_size, static_cast<std::int64_t>(kHelloContent.size()));
    }
    EXPECT_EQ(store_entries(files_dir("u1")), std::vector<std::string>{name}) << "no temporary file is left";
    EXPECT_EQ(store_entries(files_dir("u2")), std::vector<std::string>{name});
    EXPECT_EQ(read(files_dir("u1") / name), kHelloContent);
}

TEST_F(ManagedPdfStoreTest, AnEntryUnderTheManagedNameIsNeverReplaced) {
    const std::string name = sha256_hex(kHelloContent) + ".pdf";
    fs::create_directories(files_dir());
    write(files_dir() / name, "something else entirely");
    write(src() / "a.pdf", kHelloContent);

    auto r = store_managed_pdf(app(), "u1", (src() / "a.pdf").string());
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_TRUE(r->already_exists);
    // The size is that of the entry found, 23 bytes, and not the 14 bytes of the source. An entry
    // is recognised by its name alone; its content is neither compared nor changed.
    EXPECT_EQ(r->file_size, 23);
    EXPECT_EQ(read(files_dir() / name), "something else entirely");
    EXPECT_EQ(store_entries(files_dir()), std::vector<std::string>{name});
}

TEST_F(ManagedPdfStoreTest, AStoreFolderThatCannotBeCreatedAnswersTheSystemText) {
    fs::create_directories(files_dir().parent_path());
    // A regular file takes the place of the files folder, so creating the folder fails with
    // EEXIST, which is 17 on Linux.
    write(files_dir(), "a file where the folder belongs");
    write(src() / "a.pdf", kHelloContent);
    auto r = store_managed_pdf(app(), "u1", (src() / "a.pdf").string());
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "File exists (os error 17)");
}

// The content is hashed as it is written, so a source rewritten during the copy can only ever give
// a file whose name is the digest of what the file holds.
TEST_F(ManagedPdfStoreTest, ASourceChangingDuringTheCopyNeverGetsAWrongName) {
    const fs::path source = src() / "moving.pdf";
    constexpr std::size_t kSize = 1 << 20;
    write(source, std::string(kSize, 'a'));

    std::atomic<bool> stop{false};
    std::thread writer([&] {
        // Opening for both reading and writing keeps the existing content. The file stays 1 MiB
        // long while its blocks change under the copy; opening for output alone would truncate it.
        std::fstream f(source, std::ios::in | std::ios::out | std::ios::binary);
        char fill = 'b';
        std::string block(4096, fill);
        std::size_t offset = 0;
        while (!stop.load()) {
            f.seekp(static_cast<std::streamoff>(offset));
            f.write(block.data(), static_cast<std::streamsize>(block.size()));
            // Hands each block to the system at once, so that a running copy can meet it.
            f.flush();
            // The file has 256 blocks and the step is seven. The two share no factor, so the
            // offset visits each block once before it returns to 0, and only then does the fill
            // letter move on, from b to z and round again.
            offset = (offset + 7 * 4096) % kSize;
            if (offset < 4096) block.assign(4096, fill = fill == 'z' ? 'b' : static_cast<char>(fill + 1));
        }
    });
    for (int i = 0; i < 4; ++i) {
        auto r = store_managed_pdf(app(), "u1", source.string());
        ASSERT_TRUE(r.ok()) << r.error();
    }
    stop = true;
    writer.join();

    // How many of the four copies differ depends on timing, so the number of entries is left open
    // and each is checked against its own name.
    for (const auto& name : store_entries(files_dir())) {
        // 64 hex digits and the four characters of ".pdf" make 68.
        ASSERT_EQ(name.size(), 68u) << "only managed names remain: " << name;
        EXPECT_EQ(sha256_hex(read(files_dir() / name)) + ".pdf", name);
    }
}

// Bytes that repeat only after a long stretch, so that a misplaced block changes the digest.
std::string pattern_bytes(std::size_t size) {
    std::string bytes(size, '\0');
    // The start value must not be zero, because shifts and exclusive ors would keep it zero for
    // good. It is fixed, so equal sizes give equal bytes, and a longer result begins with the
    // shorter one.
    std::uint64_t x = 0x9e3779b97f4a7c15u;
    for (auto& c : bytes) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        c = static_cast<char>(x);
    }
    return bytes;
}

// Looks at the shape only: length, ending and no leading dot, which marks a temporary copy.
// Whether the digest fits the content is for the caller to check.
bool is_managed_name(const std::string& name) {
    return name.size() == 68 && name.ends_with(".pdf") && name.front() != '.';
}

using Copying = ManagedPdfBatch::Copying;

TEST_F(ManagedPdfStoreTest, ALargeSourceIsHashedWhileItIsCopied) {
    // The size lies above kOverlapCopyMin, so the source takes the path with a helper thread, and
    // the 17 extra bytes make the end more than a run of whole 4096-byte blocks.
    const std::string bytes = pattern_bytes(kOverlapCopyMin + 4096 * 3 + 17);
    write(src() / "large.pdf", bytes);
    auto r = store_managed_pdf(app(), "u1", (src() / "large.pdf").string());
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->sha256, sha256_hex(bytes));
    EXPECT_EQ(r->file_size, static_cast<std::int64_t>(bytes.size()));
    // Compared inside EXPECT_TRUE so that a mismatch does not print both large contents.
    EXPECT_TRUE(read(files_dir() / r->managed_rel_path) == bytes);
    EXPECT_EQ(store_entries(files_dir()), std::vector<std::string>{r->managed_rel_path});
}

// A batch gives no copy its managed name before finish(), answers in the order of the adds
// whichever thread made each copy, copies one content once, and leaves no temporary file.
TEST_F(ManagedPdfStoreTest, ABatchNamesItsCopiesWhenItFinishes) {
    const std::string a = pattern_bytes(3000), b = "%PDF-1.7 b";
    write(src() / "a.pdf", a);
    write(src() / "b.PDF", b);
    write(src() / "again.pdf", a);
    write(src() / "note.txt", a);
    const std::string name_a = sha256_hex(a) + ".pdf", name_b = sha256_hex(b) + ".pdf";

    struct Expected {
        std::string source;
        std::optional<bool> already_exists;  // nothing: refused with `error`
        std::string name_or_error;
    };
    // Three accepted adds share content a, and only the first of them in the order of adding may
    // report a new file. The refused sources keep their places, so answer i always belongs to add
    // i.
    const std::vector<Expected> adds = {
        {"a.pdf", false, name_a}, {"again.pdf", true, name_a},
        {"b.PDF", false, name_b}, {"missing.pdf", std::nullopt, "source file does not exist"},
        {"a.pdf", true, name_a},  {"note.txt", std::nullopt, "only pdf files are supported"},
    };
    struct Mode {
        const char* name;
        Copying copying;
        bool in_background;  // finish_in_background() first
    };
    const Mode modes[] = {
        {"calling thread", Copying::OnCallingThread, false},
        {"parallel", Copying::Parallel, false},
        {"parallel, finished in the background", Copying::Parallel, true},
    };
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.name);
        // Each mode needs an empty store, or the copies of the mode before would turn every
        // already_exists to true.
        fs::remove_all(data());
        ManagedPdfBatch batch(mode.copying);
        for (std::size_t i = 0; i < adds.size(); ++i)
            EXPECT_EQ(batch.add(app(), "u1", (src() / adds[i].source).string()), i);
        // Once finishing runs in the background, managed names may appear at any moment, so their
        // absence can be checked only in the other modes.
        if (mode.in_background) {
            batch.finish_in_background();
        } else {
            for (const auto& name : store_entries(files_dir())) EXPECT_FALSE(is_managed_name(name)) << name;
        }

        // Needed after finish_in_background() as well, since this call hands over the answers.
        const auto answers = batch.finish();
        ASSERT_EQ(answers.size(), adds.size());
        for (std::size_t i = 0; i < adds.size(); ++i) {
            const auto& want = adds[i];
            const auto& got = answers[i];
            if (!want.already_exists) {
                ASSERT_FALSE(got.ok()) << want.source;
                EXPECT_EQ(got.error(), want.name_or_error);
                continue;
            }
            ASSERT_TRUE(got.ok()) << want.source << ": " << got.error();
            EXPECT_EQ(got->already_exists, *want.already_exists) << i << " " << want.source;
            EXPECT_EQ(got->managed_rel_path, want.name_or_error) << want.source;
        }
        // store_entries() sorts, so the smaller of the two digest names is expected first.
        EXPECT_EQ(store_entries(files_dir()),
                  (std::vector<std::string>{std::min(name_a, name_b), std::max(name_a, name_b)}));
        EXPECT_TRUE(read(files_dir() / name_a) == a);

        // The batch starts afresh after finish().
        EXPECT_EQ(batch.add(app(), "u1", (src() / "b.PDF").string()), 0u);
        // Answers only the add made since the last finish(), and that one finds b already stored
        // by the first round.
        const auto again = batch.finish();
        ASSERT_EQ(again.size(), 1u);
        ASSERT_TRUE(again[0].ok()) << again[0].error();
        EXPECT_TRUE(again[0]->already_exists);
    }
}

TEST_F(ManagedPdfStoreTest, ABatchThatNeverFinishesLeavesNoFile) {
    // The sizes 100, 101 and 102 make three different contents, so none of the copies is a
    // duplicate.
    for (int i = 0; i < 3; ++i) write(src() / (std::to_string(i) + ".pdf"), pattern_bytes(100 + i));
    for (const Copying copying : {Copying::OnCallingThread, Copying::Parallel}) {
        {
            // Destroyed at the end of the inner block without finish(), so its destructor has to
            // remove the copies made so far.
            ManagedPdfBatch batch(copying);
            for (int i = 0; i < 3; ++i)
                batch.add(app(), "u1", (src() / (std::to_string(i) + ".pdf")).string());
        }
        // Without this check the next one could pass for the wrong reason, because a missing
        // folder also lists as empty.
        EXPECT_TRUE(fs::is_directory(files_dir()));
        EXPECT_EQ(store_entries(files_dir()), std::vector<std::string>{});
    }
}

TEST_F(ManagedPdfStoreTest, AnEntryThatAppearsBeforeTheBatchFinishesIsKept) {
    write(src() / "a.pdf", kHelloContent);
    const std::string name = sha256_hex(kHelloContent) + ".pdf";
    ManagedPdfBatch batch;
    batch.add(app(), "u1", (src() / "a.pdf").string());
    // Relies on add() having created the files folder by the time it returns. The entry takes the
    // managed name while the batch still holds its copy unnamed.
    write(files_dir() / name, "put there meanwhile");
    const auto answers = batch.finish();
    ASSERT_TRUE(answers[0].ok()) << answers[0].error();
    EXPECT_TRUE(answers[0]->already_exists);
    // The 19 bytes of the entry found, not the 14 of the copy that was dropped.
    EXPECT_EQ(answers[0]->file_size, 19);
    EXPECT_EQ(read(files_dir() / name), "put there meanwhile");
    EXPECT_EQ(store_entries(files_dir()), std::vector<std::string>{name});
}

// A file size limit cuts the copy short (a short write, then an error): the copy fails with the
// system's text and leaves nothing in the store, neither under the managed name nor the temporary
// one.
TEST_F(ManagedPdfStoreTest, ACopyCutShortLeavesNoFile) {
    struct Case {
        const char* name;
        std::size_t size;
        bool batch;
    };
    const Case cases[] = {
        {"small file", 1 << 20, false},
        {"large file, copied on a helper thread", kOverlapCopyMin + (1 << 20), false},
        {"parallel batch", 1 << 20, true},
    };
    // 256 KiB, below the size of each source in the table; the smallest is 1 MiB, four times as
    // much.
    constexpr rlim_t kLimit = 256 * 1024;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(data());
        // Written before the limit is set, because the limit holds for every file this process
        // writes.
        write(src() / "big.pdf", pattern_bytes(c.size));
        fs::create_directories(files_dir());

        struct rlimit saved {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        struct rlimit limited = saved;
        // Lowers only the soft limit. The hard one stays, so the process may raise the soft limit
        // back to its saved value without privileges.
        limited.rlim_cur = kLimit;
        // A write past the limit raises SIGXFSZ, which ends the process by default. With the
        // signal ignored the write fails with EFBIG instead, 27 on Linux.
        const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
        std::optional<Result<records::ManagedFileCopyResult>> r;
        if (c.batch) {
            ManagedPdfBatch batch(Copying::Parallel);
            batch.add(app(), "u1", (src() / "big.pdf").string());
            r.emplace(std::move(batch.finish().at(0)));
        } else {
            r.emplace(store_managed_pdf(app(), "u1", (src() / "big.pdf").string()));
        }
        // Lifted before the results are checked, so a failing check cannot leave the limit on for
        // the rest of the run.
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
        std::signal(SIGXFSZ, old_handler);

        ASSERT_FALSE(r->ok());
        EXPECT_EQ(r->error(), "File too large (os error 27)");
        EXPECT_EQ(store_entries(files_dir()), std::vector<std::string>{});
    }
}

// A process killed at any moment of a copy (SIGKILL: no clean-up runs) leaves under a managed
// name only whole files whose content has that digest; what it was writing stays under a
// temporary name at most. Small and large sources (the large ones hashed on a helper thread),
// each round killed after another delay.
TEST_F(ManagedPdfStoreTest, AKilledCopyLeavesNoManagedNameWithoutItsContent) {
    std::vector<std::string> sources;
    for (int i = 0; i < 6; ++i) {
        // Even numbers give sources a little over 1 MiB, odd ones sources above kOverlapCopyMin.
        // For i = 2 the size is 1048576 + 154 = 1048730 bytes.
        const std::size_t size = i % 2 ? kOverlapCopyMin + (3u << 20) + 1234 * i : (1u << 20) + 77 * i;
        std::string bytes = pattern_bytes(size);
        bytes[0] = static_cast<char>('a' + i);  // six different contents
        sources.push_back((src() / ("s" + std::to_string(i) + ".pdf")).string());
        write(sources.back(), bytes);
    }
    // Both counters must end above zero; otherwise the rounds could pass without a kill or without
    // a named copy to check.
    std::size_t named = 0, rounds_killed = 0;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        fs::remove_all(data());
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child leaves through _exit, so no exit handlers or destructors inherited from the
        // test process run in it, that of the shared temporary folder among them.
        if (child == 0) {
            // Repeats the sources to keep the child busy until the kill. From the second pass on,
            // each copy meets a name that is already stored.
            for (int pass = 0; pass < 50; ++pass)
                for (const auto& source : sources) (void)store_managed_pdf(app(), "u1", source);
            ::_exit(0);
        }
        // The first rounds kill after a while, whatever the child got to; the others once it has
        // named a copy (however loaded the machine), during one of the copies after it.
        if (round >= 4) {
            // Bounds the wait: if no copy gets its name within a minute, the round goes on to the
            // kill all the same.
            const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            auto named_one = [&] {
                for (const auto& name : store_entries(files_dir()))
                    if (is_managed_name(name)) return true;
                return false;
            };
            while (!named_one() && std::chrono::steady_clock::now() < give_up)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Gives 15, 38, 61 and 84 milliseconds for rounds 0 to 3, and the same again for rounds 4
        // to 7.
        std::this_thread::sleep_for(std::chrono::milliseconds(15 + 23 * (round % 4)));
        ::kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is gone, so the folder no longer changes while it is listed and
        // hashed.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child that got through all its passes before the signal exits normally and is not
        // counted.
        rounds_killed += WIFSIGNALED(status) ? 1 : 0;
        for (const auto& name : store_entries(files_dir())) {
            if (name.front() == '.') continue;  // a temporary copy the killed process left
            ASSERT_TRUE(is_managed_name(name)) << name;
            EXPECT_EQ(sha256_hex(read(files_dir() / name)) + ".pdf", name);
            ++named;
        }
    }
    EXPECT_GT(rounds_killed, 0u) << "every child finished before it was killed";
    EXPECT_GT(named, 0u) << "no copy was ever named before the kill";
}

// Adds a real account database for u1 to the folders of the base fixture. Item "it" has two file
// rows, while item "bare" has none and stands for an item without a managed file.
class OpenManagedPdfTest : public ManagedPdfStoreTest {
  protected:
    void SetUp() override {
        // An override replaces the base version, so the source folder is created only through this
        // call.
        ManagedPdfStoreTest::SetUp();
        auto status = library::init_account_db(app(), "u1");
        ASSERT_TRUE(status.ok()) << status.error();
        auto conn = db::open_account_db(app(), "u1");
        ASSERT_TRUE(conn.ok()) << conn.error();
        testing::exec(*conn,
                      "INSERT INTO libraries (id, account_id, name, origin, sync_status) "
                      "VALUES ('lib', 'u1', 'L', 'server', 'synced');"
                      "INSERT INTO items (id, account_id, library_id, origin, sync_status) VALUES "
                      "('it', 'u1', 'lib', 'zotero', 'synced'), ('bare', 'u1', 'lib', 'zotero', 'synced');");
        // The primary row names a stored file; an older attachment row names another one.
        testing::insert_file(*conn, "f-primary", "it", "primary_pdf", "'2024-01-01'");
        // Its updated_at is later than that of the primary row, so a choice by time alone would
        // pick this one.
        testing::insert_file(*conn, "f-other", "it", "attachment", "'2025-01-01'");
        fs::create_directories(files_dir());
        // insert_file() builds managed_rel_path from the row's id, so this is the name the primary
        // row points to. "f-other.pdf" is never written.
        write(files_dir() / "f-primary.pdf", kHelloContent);
    }

    // Changes the primary row through a connection of its own. The change stays in the database
    // until the next call, so later cases of the same test still see it.
    void set_rel_path(const std::string& rel) {
        auto conn = db::open_account_db(app(), "u1");
        auto stmt = conn->prepare("UPDATE item_files SET managed_rel_path = ?1 WHERE id = 'f-primary'");
        ASSERT_TRUE(stmt->bind_text(1, rel).ok());
        ASSERT_TRUE(stmt->run().ok());
    }
};

TEST_F(OpenManagedPdfTest, LocatesThePrimaryFile) {
    auto r = open_managed_pdf(app(), "u1", "it");
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->item_id, "it");
    EXPECT_EQ(r->managed_rel_path, "f-primary.pdf");
    EXPECT_EQ(r->absolute_path, (files_dir() / "f-primary.pdf").string());
}

TEST_F(OpenManagedPdfTest, FailuresAnswerTheirTexts) {
    // Exists so that a path leading out of the store would find a file and succeed. From
    // data/accounts/u1/files, three steps up reach data, where it lies, and joining an absolute
    // path to a folder drops the folder.
    write(data() / "outside.pdf", "x");
    struct Case {
        std::string account, item;
        std::optional<std::string> rel_path;  // the primary row's managed_rel_path, when changed
        std::string error;
    };
    // The cases without a path come first, while the primary row is still as SetUp() left it. The
    // paths "..", "." and the empty one lead to folders that exist, so existence alone must not be
    // enough.
    const std::vector<Case> cases = {
        {"u9", "it", std::nullopt, "account database is not initialized"},
        {"", "it", std::nullopt, "accountId is required"},
        {"u1", "bare", std::nullopt, "managed pdf not found"},
        {"u1", "it", "missing.pdf", "managed pdf file does not exist"},
        // A stored path that is not one plain file name never leads out of the store.
        {"u1", "it", "../../../outside.pdf", "managed pdf file does not exist"},
        {"u1", "it", (data() / "outside.pdf").string(), "managed pdf file does not exist"},
        {"u1", "it", "..", "managed pdf file does not exist"},
        {"u1", "it", ".", "managed pdf file does not exist"},
        {"u1", "it", "", "managed pdf file does not exist"},
    };
    for (const auto& c : cases) {
        if (c.rel_path) set_rel_path(*c.rel_path);
        auto r = open_managed_pdf(app(), c.account, c.item);
        ASSERT_FALSE(r.ok()) << c.rel_path.value_or("-");
        EXPECT_EQ(r.error(), c.error) << c.account << " " << c.item << " " << c.rel_path.value_or("-");
    }
    EXPECT_FALSE(fs::exists(data() / "accounts" / "u9")) << "nothing is created for another account";
}

}  // namespace
}  // namespace tessarka::file_store
