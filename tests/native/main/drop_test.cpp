/*
 * Exercises the reading of dropped files, from the path text a caller asks for to the JSON a page
 * receives. A registry holds the delivered paths, and a read returns names and bytes only for
 * requested paths recorded there, so the fixture tests record first and read afterwards. The
 * inline reader returns its result directly, while the other reader hands its work to a posting
 * function and answers through a callback. Temporary folder, registry and captured log lines are
 * shared by the helpers of one test and start fresh for the next.
 */
#include "main/drop.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

#include "tests/native/temp_dir.h"

namespace tessarka {
namespace {

using testing::TempDir;
using testing::write_file;

TEST(DroppedFileName, LastComponentOfThePathText) {
    struct Case {
        const char* path;
        std::optional<std::string> name;  // none: "Invalid dropped file name"
    };
    // Both separators split the text, and a trailing "/" or "/." is ignored, so "/dir/c.pdf/."
    // still gives "c.pdf". A path that ends in ".." or has no component left gives an error.
    const Case cases[] = {
        {"/home/u/Paper.PDF", "Paper.PDF"},
        {"C:\\doc\\a.pdf", "a.pdf"},
        {"/mixed\\sep/b.pdf", "b.pdf"},
        {"/dir/c.pdf/", "c.pdf"},
        {"/dir/c.pdf/.", "c.pdf"},
        {"d.pdf", "d.pdf"},
        {"/", std::nullopt},
        {"/dir/..", std::nullopt},
        {"x\\..", std::nullopt},
        {".", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        auto name = dropped_file_name(c.path);
        if (c.name) {
            ASSERT_TRUE(name.ok()) << c.path;
            EXPECT_EQ(*name, *c.name);
        } else {
            ASSERT_FALSE(name.ok()) << c.path;
            EXPECT_EQ(name.error(), "Invalid dropped file name");
        }
    }
}

struct DropFixture : ::testing::Test {
    TempDir dir;
    DroppedPathRegistry registry;
    std::vector<std::string> lines;
    // The view is copied into a string because its text need not outlive the call.
    LogSink log = [this](std::string_view m) { lines.emplace_back(m); };

    std::string file(const char* name, std::string_view contents) {
        const auto p = (dir / name).string();
        write_file(p, contents);
        return p;
    }
};

std::vector<std::pair<std::string, std::string>> named_contents(const std::vector<DroppedFile>& files) {
    std::vector<std::pair<std::string, std::string>> out;
    // Building from the iterator range keeps zero bytes, which a C string would cut at.
    for (const auto& f : files) out.emplace_back(f.name, std::string(f.bytes.begin(), f.bytes.end()));
    return out;
}

TEST_F(DropFixture, ReadsDeliveredRegularFilesAndSkipsTheRest) {
    const auto a = file("a.pdf", "%PDF-1.7 a");
    const auto empty = file("empty.pdf", "");
    const auto never = file("never-dropped.pdf", "secret");
    const auto link = (dir / "link.pdf").string();
    std::filesystem::create_symlink(a, link);
    const auto folder = (dir / "folder.pdf").string();
    std::filesystem::create_directory(folder);
    const auto missing = (dir / "missing.pdf").string();
    // The path in `never` exists but is left out here, while `missing` is recorded without
    // existing, so the two are skipped for different reasons.
    registry.record({a, empty, link, folder, missing});

    // Seven requests give four files in request order: the folder, the missing path and the
    // unrecorded one drop out without an error. The repeated path is read twice, and the link
    // keeps its own name with its target's contents.
    auto got = read_dropped_files_inline({a, folder, empty, missing, never, a, link}, registry, log);
    ASSERT_TRUE(got.ok()) << got.error();
    EXPECT_EQ(named_contents(*got), (std::vector<std::pair<std::string, std::string>>{
                                        {"a.pdf", "%PDF-1.7 a"},
                                        {"empty.pdf", ""},
                                        {"a.pdf", "%PDF-1.7 a"},
                                        {"link.pdf", "%PDF-1.7 a"},
                                    }));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "[dnd/read] requested_paths=7 paths=[\"" + a + "\", \"" + folder + "\", \"" + empty +
                            "\", \"" + missing + "\", \"" + never + "\", \"" + a + "\", \"" + link + "\"]");
}

TEST_F(DropFixture, FailuresEndTheCall) {
    const auto a = file("a.pdf", "a");
    // On Linux a backslash is an ordinary character, so this creates one regular file. Its name is
    // still refused, because the text after the backslash is "..".
    const auto bad = file("x\\..", "bad name");
    // This file opens as a regular one, but reading from offset 0 fails since that address is not
    // mapped, which gives a read error after a successful open.
    registry.record({a, bad, "/proc/self/mem"});
    struct Case {
        std::vector<std::string> paths;
        std::string error;
    };
    // A readable file comes first in each list, so a later failure must discard what was already
    // read.
    const Case cases[] = {
        {{a, bad}, "Invalid dropped file name"},
        {{a, "/proc/self/mem", a},
         "Failed to read dropped file /proc/self/mem: Input/output error (os error 5)"},
    };
    for (const auto& c : cases) {
        auto got = read_dropped_files_inline(c.paths, registry, log);
        ASSERT_FALSE(got.ok());
        EXPECT_EQ(got.error(), c.error);
    }
    EXPECT_EQ(lines.size(), 2u);  // the request lines only
}

TEST_F(DropFixture, EmptyListLogsAndAnswersEmpty) {
    auto got = read_dropped_files_inline({}, registry, log);
    ASSERT_TRUE(got.ok());
    EXPECT_TRUE(got->empty());
    EXPECT_EQ(lines, std::vector<std::string>{"[dnd/read] requested_paths=0 paths=[]"});
    EXPECT_EQ(dropped_files_json(*got), "[]");
}

// A pool of one thread for blocking work.
class OneThreadPool {
  public:
    OneThreadPool() : thread_([this] { run(); }) {}
    ~OneThreadPool() {
        {
            // Setting the flag under the lock keeps the worker from missing the wake-up between
            // its check and its wait.
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    void post(std::function<void()> job) {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        cv_.notify_all();
    }
    std::thread::id id() const { return thread_.get_id(); }

  private:
    void run() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                cv_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
                // Stopping alone does not end the loop: queued jobs still run, and the thread
                // returns once the queue is empty.
                if (jobs_.empty()) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            // Runs with the mutex released, so a job may post the next one without deadlocking.
            job();
        }
    }
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> jobs_;
    bool stop_ = false;
    // Declared last so that the mutex, condition variable, queue and flag exist before the thread
    // starts using them.
    std::thread thread_;
};

TEST_F(DropFixture, ReadsRunOnTheBlockingPoolOneAfterAnother) {
    const auto a = file("a.pdf", "A");
    const auto b = file("b.pdf", "BB");
    registry.record({a, b});
    OneThreadPool pool;
    std::promise<Result<std::vector<DroppedFile>>> answer;
    std::thread::id answered_on;
    int posted = 0;
    read_dropped_files(
        {a, b}, registry,
        [&](std::function<void()> job) {
            ++posted;
            pool.post(std::move(job));
        },
        log,
        [&](Result<std::vector<DroppedFile>> r) {
            // Written before the promise is fulfilled, so the test thread sees it once `get()`
            // returns.
            answered_on = std::this_thread::get_id();
            answer.set_value(std::move(r));
        });
    auto got = answer.get_future().get();
    ASSERT_TRUE(got.ok());
    EXPECT_EQ(named_contents(got.value()),
              (std::vector<std::pair<std::string, std::string>>{{"a.pdf", "A"}, {"b.pdf", "BB"}}));
    // One job per file: two paths, two posts.
    EXPECT_EQ(posted, 2);
    EXPECT_EQ(answered_on, pool.id());
}

TEST_F(DropFixture, ReadThatNeverRunsAnswersBackgroundTaskFailed) {
    const auto a = file("a.pdf", "A");
    registry.record({a});
    int answers = 0;
    std::string error;
    read_dropped_files(
        {a}, registry, [](std::function<void()>) { /* the pool is gone: the job is dropped */ }, log,
        [&](Result<std::vector<DroppedFile>> r) {
            ++answers;
            if (!r.ok()) error = r.error();
        });
    // Checked without waiting, so the single answer must have arrived by the time the call
    // returns.
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(error, "Failed to read dropped file " + a + ": background task failed");
}

TEST(DroppedFilesJson, NamesEscapedBytesAsNumbers) {
    // The values sit where the decimal length changes: 9 to 10 and 99 to 100, plus both ends of
    // the byte range.
    const std::vector<DroppedFile> files = {{"a \"b\".pdf", {0, 9, 10, 99, 100, 255}}, {"e.pdf", {}}};
    EXPECT_EQ(dropped_files_json(files),
              R"([{"name":"a \"b\".pdf","bytes":[0,9,10,99,100,255]},{"name":"e.pdf","bytes":[]}])");
}

}  // namespace
}  // namespace tessarka
