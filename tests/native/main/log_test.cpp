/*
 * Exercises the runtime log against temporary folders, with a pipe in place of standard error and
 * a fixed clock for most tests. A write sends the bare message to the descriptor and, once init
 * has chosen a folder, a timestamped line to the log file below it. Front-end messages pass
 * through write_frontend_log, which adds a prefix and hands the line to a callback. The context
 * test works on the process-wide log and sink instead of a Fixture.
 */
#include "main/log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "context/log_sink.h"
#include "shell_test_util.h"
#include "tests/native/temp_dir.h"

namespace tessarka {
namespace {

using namespace std::chrono;
using testing::read_file;
using testing::TempDir;

system_clock::time_point at(long long micros) {
    return system_clock::time_point(microseconds(micros));
}

TEST(LogTimestamp, SecondsAndThreeDigitMilliseconds) {
    struct Case {
        long long micros;
        const char* text;
    };
    // Milliseconds are cut off, not rounded: 12'042'700 microseconds gives 12.042 and 999'900
    // stays 0.999. Times before the epoch become 0.000.
    const Case cases[] = {
        {12'042'700, "12.042"}, {5'000, "0.005"},
        {999'900, "0.999"},     {1'700'000'000'123'000, "1700000000.123"},
        {0, "0.000"},           {-1'500'000, "0.000"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_log_timestamp(at(c.micros)), c.text) << c.micros;
}

// A log whose standard-error copy goes to a pipe and whose clock stands still.
struct Fixture {
    TempDir dir;
    // Must be declared before log: members are initialised in this order, and log's initialiser
    // fills this array through make_pipe. The other way round, the -1 defaults would overwrite the
    // open descriptors.
    int pipe_fds[2]{-1, -1};
    RuntimeLog log;

    Fixture() : log(make_pipe(pipe_fds), [] { return at(12'042'700); }) {}
    ~Fixture() {
        ::close(pipe_fds[0]);
        ::close(pipe_fds[1]);
    }
    static int make_pipe(int* fds) {
        // The write end stays open, so a reader never sees end of file; O_NONBLOCK makes read fail
        // on an empty pipe, which ends the loop in stderr_text. It also keeps writes from blocking
        // when nobody drains a full pipe.
        if (::pipe2(fds, O_NONBLOCK) != 0) return -1;
        return fds[1];
    }
    // Reading empties the pipe, so a second call returns just what was written since.
    std::string stderr_text() {
        std::string out;
        char buf[4096];
        ssize_t n;
        while ((n = ::read(pipe_fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
        return out;
    }
    std::filesystem::path file() const { return dir / "data/logs/desktop-runtime.log"; }
};

TEST(RuntimeLog, LinesBeforeSetUpReachStandardErrorOnly) {
    Fixture f;
    f.log.write("[updater] early");
    ASSERT_TRUE(f.log.init(f.dir / "data").ok());
    EXPECT_TRUE(std::filesystem::is_directory(f.dir / "data/logs"));
    EXPECT_FALSE(std::filesystem::exists(f.file()));  // the first line creates it
    f.log.write("[window-controls] close_window");
    // The early line is not replayed into the file once the folder is known.
    EXPECT_EQ(read_file(f.file()), "[12.042] [window-controls] close_window\n");
    EXPECT_EQ(f.stderr_text(), "[updater] early\n[window-controls] close_window\n");
}

TEST(RuntimeLog, MessagesAreWrittenByteForByte) {
    Fixture f;
    ASSERT_TRUE(f.log.init(f.dir / "data").ok());
    f.log.write("");
    f.log.write("two\nlines");
    f.log.write("  padded\t");
    // An empty message still yields a line, and a line break inside a message starts no new
    // timestamp.
    EXPECT_EQ(read_file(f.file()), "[12.042] \n[12.042] two\nlines\n[12.042]   padded\t\n");
    EXPECT_EQ(f.stderr_text(), "\ntwo\nlines\n  padded\t\n");
}

TEST(RuntimeLog, SetUpOnceFirstFolderStays) {
    Fixture f;
    ASSERT_TRUE(f.log.init(f.dir / "first").ok());
    // The second call reports success but changes nothing and creates no folder.
    ASSERT_TRUE(f.log.init(f.dir / "second").ok());
    EXPECT_EQ(f.log.file(), f.dir / "first/logs/desktop-runtime.log");
    EXPECT_FALSE(std::filesystem::exists(f.dir / "second"));
}

TEST(RuntimeLog, SetUpFailureAnswersSystemText) {
    Fixture f;
    // A regular file where a parent folder is needed makes creation fail with ENOTDIR, which is 20
    // on Linux.
    testing::write_file(f.dir / "plain", "x");
    const auto st = f.log.init(f.dir / "plain/data");
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error(), "Not a directory (os error 20)");
    EXPECT_FALSE(f.log.file().has_value());
}

TEST(RuntimeLog, DeletedLogsFolderIsRecreated) {
    Fixture f;
    ASSERT_TRUE(f.log.init(f.dir / "data").ok());
    f.log.write("one");
    std::filesystem::remove_all(f.dir / "data/logs");
    f.log.write("two");
    // "one" went away with the folder; the next write brings back both folder and file.
    EXPECT_EQ(read_file(f.file()), "[12.042] two\n");
}

TEST(RuntimeLog, ConcurrentLinesNeverInterleave) {
    Fixture f;
    ASSERT_TRUE(f.log.init(f.dir / "data").ok());
    // The fixed clock makes all lines identical: 9 bytes of timestamp, 5000 of text and a line
    // feed, 5010 in total. Four threads of 50 writes give 200 lines, so the file can be checked in
    // steps of 5010 bytes and any mixing shows as a mismatch.
    const std::string long_line(5000, 'x');
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) f.log.write(long_line);
        });
    }
    for (auto& t : threads) t.join();
    const std::string text = read_file(f.file());
    const std::string expected_line = "[12.042] " + long_line + "\n";
    ASSERT_EQ(text.size(), expected_line.size() * 200);
    for (std::size_t pos = 0; pos < text.size(); pos += expected_line.size()) {
        ASSERT_EQ(text.compare(pos, expected_line.size(), expected_line), 0) << pos;
    }
}

TEST(FrontendLog, PrefixAndWhiteSpaceRules) {
    struct Case {
        const char* level;
        const char* message;
        std::vector<std::string> lines;
    };
    // Level and message are passed on untrimmed and in their own case. A message made up of white
    // space, Unicode spaces included, produces no line.
    const Case cases[] = {
        {"warn", " x ", {"[frontend/warn]  x "}},
        {"", "m", {"[frontend/] m"}},
        {" Error ", "boom", {"[frontend/ Error ] boom"}},
        {"log", "", {}},
        {"log", " \t\n\r ", {}},
        {"log", "\u3000\u00a0\u2028", {}},  // ideographic space, no-break space, line separator
    };
    for (const auto& c : cases) {
        std::vector<std::string> lines;
        write_frontend_log(c.level, c.message, [&](std::string_view m) { lines.emplace_back(m); });
        EXPECT_EQ(lines, c.lines) << c.message;
    }
}

TEST(FrontendLog, WhiteSpaceOnlyMessageWritesNowhere) {
    Fixture f;
    ASSERT_TRUE(f.log.init(f.dir / "data").ok());
    write_frontend_log("log", " \n\t ", [&](std::string_view m) { f.log.write(m); });
    write_frontend_log("info", "ready", [&](std::string_view m) { f.log.write(m); });
    EXPECT_EQ(read_file(f.file()), "[12.042] [frontend/info] ready\n");
    EXPECT_EQ(f.stderr_text(), "[frontend/info] ready\n");
}

TEST(RuntimeLog, DefaultClockIsTheProgramsWallClock) {
    TempDir dir;
    // No clock is passed, so the log reads the wall clock that ScopedWallClock replaces within
    // each block below. The descriptor -1 stands for no standard-error copy.
    RuntimeLog log(-1);
    ASSERT_TRUE(log.init(dir / "data").ok());
    {
        ScopedWallClock clock([] { return WallTime(std::chrono::nanoseconds(5'007'900'000)); });
        log.write("a");
    }
    {
        ScopedWallClock before_epoch([] { return WallTime(std::chrono::seconds(-3)); });
        log.write("b");
    }
    EXPECT_EQ(read_file(dir / "data/logs/desktop-runtime.log"), "[5.007] a\n[0.000] b\n");
}

TEST(RuntimeLog, ContextLinesReachTheProcessLogExceptDebugLines) {
    ASSERT_TRUE(runtime_log().init(testing::shared_data_dir()).ok());
    // Asked from the log instead of built from the folder, because an earlier init in this process
    // would have kept its own path.
    const auto file = *runtime_log().file();
    route_context_log_to_runtime_log();
    const LogLevel levels[] = {LogLevel::debug, LogLevel::info, LogLevel::warn, LogLevel::error};
    for (const LogLevel level : levels)
        context_log_sink()(level, "[embedded] level " + std::to_string(static_cast<int>(level)));
    // The sink is process-wide; without this, context lines of later tests would keep going to the
    // log file.
    set_context_log_sink(&stderr_log_sink);
    const std::string text = read_file(file);
    EXPECT_EQ(text.find("[embedded] level 0"), std::string::npos);
    // The leading "] " shows that a timestamp comes first without fixing its value, since this log
    // runs on the real clock. Searching also tolerates lines that other tests left in the file.
    for (const char* line : {"] [embedded] level 1\n", "] [embedded] level 2\n", "] [embedded] level 3\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

}  // namespace
}  // namespace tessarka
