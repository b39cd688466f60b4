/*
 * Checks how the availability probe judges a connector on a loopback port and how it finds the
 * Zotero database. Plain strings go straight to is_connector_answer; the ping tests run against
 * LoopbackPeer, whose own thread plays a scripted TCP answer while the test thread calls
 * ping_zotero_connector. The discovery tests give resolve_zotero_db_path a temporary folder tree
 * and an environment built by env_of. The closing tests join both halves in
 * probe_zotero_availability under a pinned clock and compare the JSON and the log. A peer has to
 * exist before its port is used, because the system picks the port during construction.
 */
#include "services/zotero_import/availability.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <thread>

#include "support/time.h"
#include "tests/native/services/zotero_import/test_support.h"

namespace tessarka::zotero {
namespace {

using namespace std::chrono_literals;
using testing::LogLines;
using testing::TempDir;
using testing::write_file;

// A loopback peer for one connection: it reads the request, sends its chunks (with a pause
// between them), then keeps the connection open for `hold` unless the client closes first.
struct PeerScript {
    std::vector<std::string> chunks;
    // Slept before each chunk after the first, so two chunks with a gap of 20 ms cost one sleep.
    std::chrono::milliseconds gap{0};
    // Zero closes the connection as soon as the last chunk has been sent.
    std::chrono::milliseconds hold{0};
};

// Owns the socket and one serving thread. That thread alone writes request_, and the test reads it
// after joining, so no lock is needed. The thread keeps `this`, so the object has to stay where it
// was built.
class LoopbackPeer {
  public:
    // Binds and listens before the thread starts. A client can therefore connect as soon as the
    // constructor returns; the connection waits in the backlog until serve() accepts it.
    explicit LoopbackPeer(PeerScript script, bool listening = true) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system choose a free port, so test programs running side by side do not
        // collide. getsockname below reads back which one it was.
        addr.sin_port = 0;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) std::abort();
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        // The socket stays bound until the destructor, so the port cannot be handed to another
        // program while a test counts on a refused connection.
        if (!listening) return;  // bound but refusing: nothing listens on the port
        ::listen(fd_, 1);
        // The script moves into the lambda, so the thread has its own copy and the caller's
        // argument may go out of scope.
        thread_ = std::thread([this, script = std::move(script)] { serve(script); });
    }
    // Joins before closing, because serve() polls and accepts on fd_. When no client ever
    // connects, the join lasts up to the 3000 ms after which serve() gives up.
    ~LoopbackPeer() {
        if (thread_.joinable()) thread_.join();
        ::close(fd_);
    }
    std::uint16_t port() const { return port_; }
    // Waits for serve() to return, hold included, so the text is complete when it is read. A
    // second call finds nothing to join and returns the same text.
    std::string request() {
        if (thread_.joinable()) thread_.join();
        return request_;
    }

  private:
    // A timeout (poll returns 0) and an error (-1) both give false. A client that hung up counts
    // as an event, so the recv that follows returns 0 instead of blocking.
    static bool wait(int fd, short events, std::chrono::milliseconds limit) {
        pollfd p{fd, events, 0};
        return ::poll(&p, 1, static_cast<int>(limit.count())) > 0;
    }

    void serve(const PeerScript& script) {
        // Without this limit a client that never connects would leave accept blocked and the
        // destructor's join would hang.
        if (!wait(fd_, POLLIN, 3000ms)) return;
        const int conn = ::accept(fd_, nullptr, nullptr);
        if (conn < 0) return;
        char buf[512];
        // The blank line ends the HTTP request head. It may arrive split over several reads, so
        // the search runs over everything gathered so far and not over the last piece.
        while (request_.find("\r\n\r\n") == std::string::npos && wait(conn, POLLIN, 3000ms)) {
            const ssize_t n = ::recv(conn, buf, sizeof buf, 0);
            // A closed or failed connection ends just the reading; the chunks below are still
            // tried.
            if (n <= 0) break;
            request_.append(buf, static_cast<std::size_t>(n));
        }
        for (std::size_t i = 0; i < script.chunks.size(); ++i) {
            if (i > 0) std::this_thread::sleep_for(script.gap);
            // A client may leave before the script is finished, as in the dripping and oversized
            // cases. MSG_NOSIGNAL turns that into a failed send; the SIGPIPE raised otherwise
            // would end the whole test program.
            if (::send(conn, script.chunks[i].data(), script.chunks[i].size(), MSG_NOSIGNAL) < 0) break;
        }
        // Stay until the hold ends or the client has closed its side.
        const auto until = std::chrono::steady_clock::now() + script.hold;
        // Loops because further bytes from the client wake poll early without ending the hold.
        while (std::chrono::steady_clock::now() < until) {
            // Rounded up, so that a remainder of 0.4 ms becomes a poll timeout of 1 and not 0,
            // which would cut the hold short.
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (!wait(conn, POLLIN, left)) break;
            // Zero bytes mean the client closed, which lets a 5000 ms hold end as soon as the ping
            // gives up.
            if (::recv(conn, buf, sizeof buf, 0) <= 0) break;
        }
        ::close(conn);
    }

    int fd_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
    std::string request_;
};

// The program's own limits (shorter ones left the peer's thread too little time to be scheduled on
// a loaded machine); the peers' pauses and holds below are chosen against them.
ConnectorPingOptions quick_ping(std::uint16_t port) {
    ConnectorPingOptions o;
    o.port = port;
    return o;
}

// An answer counts when it starts with an HTTP/1.0 or HTTP/1.1 status 200, or when a marker text
// stands anywhere in it, header lines included. Case matters in both tests. One ill-formed UTF-8
// byte turns the result to false even after a 200 status line.
TEST(ZoteroConnectorAnswer, DecidesByStatusLineOrMarkerText) {
    struct Case {
        std::string answer;
        bool expected;
    };
    const Case cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", true},
        {"HTTP/1.0 200", true},
        {"HTTP/1.1 200 whatever body", true},
        {"HTTP/1.1 404 Not Found\r\n\r\nZotero is running", true},
        {"HTTP/1.1 500 Error\r\nX-Note: Zotero Connector Server is Available\r\n\r\n", true},
        {"HTTP/1.1 500 Internal Server Error\r\n\r\nfailed", false},
        {"HTTP/1.1 20", false},
        {"", false},
        {"http/1.1 200 OK\r\n\r\n", false},
        {"HTTP/2 200\r\n\r\n", false},
        {"HTTP/1.1 404\r\n\r\nzotero is running", false},
        {"HTTP/1.1 200 OK\r\n\r\n\xff", false},
        {"HTTP/1.1 404\r\n\r\nZotero is running \xc3", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_connector_answer(c.answer), c.expected) << c.answer;
    }
}

// The ping reads until the peer closes: the same 200 answer that passes elsewhere is expected to
// fail when the connection stays open for 5000 ms. In the silent case the peer accepts and reads
// the request but has no chunks to send.
TEST(ZoteroConnectorPing, JudgesWhatTheLoopbackPeerSends) {
    struct Case {
        const char* name;
        PeerScript script;
        bool expected;
    };
    // The 19 bytes of the head and 71680 of the body exceed the 65536 of 64 KiB. The status line
    // is a good one, so the length is what has to make the ping fail.
    const std::string big = "HTTP/1.1 200 OK\r\n\r\n" + std::string(70 * 1024, 'a');
    // A valid answer whose bytes keep coming for longer than the overall limit.
    std::vector<std::string> drip{"HTTP/1.1 200 OK\r\n\r\n"};
    // One head and 29 dots, sent 200 ms apart, take 29 * 200 = 5800 ms. No silence is longer than
    // 200 ms, so it is the total time that ends the ping.
    drip.resize(30, ".");
    const Case cases[] = {
        {"200 then close", {{"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nok"}}, true},
        {"answer in pieces", {{"HTTP/1.0 2", "00 OK\r\n\r\n"}, 20ms}, true},
        {"404 with marker text", {{"HTTP/1.1 404 Not Found\r\n\r\nZotero is running"}}, true},
        {"500 without marker", {{"HTTP/1.1 500 Internal Server Error\r\n\r\n"}}, false},
        {"invalid utf-8", {{"HTTP/1.1 200 OK\r\n\r\n\xfe"}}, false},
        {"open after the answer", {{"HTTP/1.1 200 OK\r\n\r\n"}, 0ms, 5000ms}, false},
        {"silent", {{}, 0ms, 5000ms}, false},
        {"drips past the overall limit", {drip, 200ms, 0ms}, false},
        {"longer than 64 KiB", {{big}}, false},
    };
    for (const auto& c : cases) {
        // A new peer for each case, since a peer serves one connection. Its destructor joins the
        // thread before the next case begins.
        LoopbackPeer peer(c.script);
        EXPECT_EQ(ping_zotero_connector(quick_ping(peer.port())), c.expected) << c.name;
    }
}

TEST(ZoteroConnectorPing, SendsTheExactRequest) {
    LoopbackPeer peer({{"HTTP/1.1 200 OK\r\n\r\n"}});
    EXPECT_TRUE(ping_zotero_connector(quick_ping(peer.port())));
    EXPECT_EQ(peer.request(), kConnectorPingRequest);
    // The comparison above has the same constant on both sides, so the length is what notices an
    // edit to the constant itself.
    EXPECT_EQ(kConnectorPingRequest.size(), 74u);
}

TEST(ZoteroConnectorPing, NothingListening) {
    LoopbackPeer refusing({}, /*listening=*/false);
    EXPECT_FALSE(ping_zotero_connector(quick_ping(refusing.port())));
}

TEST(ZoteroConnectorPing, AddressThatIsNotALiteralFails) {
    ConnectorPingOptions o = quick_ping(1);
    o.host = "localhost";  // literals only: no name lookup
    EXPECT_FALSE(ping_zotero_connector(o));
}

// Turns a map into an environment lookup that never touches the real environment. The lambda owns
// the map, so the lookup may outlive the argument. A name that is not in the map gives nullopt,
// which is different from a variable set to empty text.
EnvLookup env_of(std::map<std::string, std::string> vars) {
    return [vars = std::move(vars)](const char* name) -> std::optional<std::string> {
        auto it = vars.find(name);
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };
}

// The search takes the first candidate that exists, with the places under HOME ahead of the one
// under APPDATA; an unset variable drops its candidates. A hit logs nothing, a miss gives one
// fixed error and one log line.
TEST(ZoteroDbDiscovery, SearchesTheCandidatesInOrder) {
    namespace fs = std::filesystem;
    TempDir tmp;
    const fs::path home = tmp.path() / "home";
    const fs::path appdata = tmp.path() / "appdata";
    const fs::path c1 = home / "Zotero" / "zotero.sqlite";
    const fs::path c2 = home / "Library" / "Application Support" / "Zotero" / "zotero.sqlite";
    const fs::path c3 = appdata / "Zotero" / "zotero.sqlite";
    // A sibling of home whose name ends in an ill-formed byte. The database really exists there,
    // so the expected miss comes from the encoding and not from an absent file.
    const std::string bad_utf8 = home.string() + "\xff";
    fs::create_directories(bad_utf8 + "/Zotero");
    write_file(fs::path(bad_utf8) / "Zotero" / "zotero.sqlite");

    struct Case {
        const char* name;
        std::vector<fs::path> present;
        std::map<std::string, std::string> env;
        std::optional<fs::path> expected;
    };
    const Case cases[] = {
        {"home candidate", {c1}, {{"HOME", home.string()}}, c1},
        {"home with trailing slash", {c1}, {{"HOME", home.string() + "/"}}, c1},
        {"mac-style candidate", {c2}, {{"HOME", home.string()}}, c2},
        {"first candidate wins over appdata",
         {c1, c3},
         {{"HOME", home.string()}, {"APPDATA", appdata.string()}},
         c1},
        {"appdata when home has none", {c3}, {{"HOME", home.string()}, {"APPDATA", appdata.string()}}, c3},
        {"appdata alone", {c3}, {{"APPDATA", appdata.string()}}, c3},
        {"home unset", {c1}, {{"APPDATA", appdata.string()}}, std::nullopt},
        {"nothing set", {c1, c3}, {}, std::nullopt},
        {"home not valid utf-8", {}, {{"HOME", bad_utf8}}, std::nullopt},
    };
    for (const auto& c : cases) {
        // The cases share one folder tree, and a file left by an earlier case would answer for a
        // later one. fs::remove just returns false for a path that is not there.
        for (const auto& p : {c1, c2, c3}) fs::remove(p);
        for (const auto& p : c.present) write_file(p);
        LogLines log;
        auto found = resolve_zotero_db_path(std::nullopt, log.sink(), env_of(c.env));
        if (c.expected) {
            ASSERT_TRUE(found.ok()) << c.name << ": " << found.error();
            EXPECT_EQ(found.value(), *c.expected) << c.name;
            EXPECT_TRUE(log.lines().empty()) << c.name;
        } else {
            ASSERT_FALSE(found.ok()) << c.name;
            EXPECT_EQ(found.error(), "unable to locate Zotero database automatically") << c.name;
            EXPECT_EQ(log.lines(),
                      std::vector<std::string>{"[zotero-import] auto_discovery_failed for zotero.sqlite"})
                << c.name;
        }
    }
}

// Existence is the whole test: the entry's type is not looked at, so a folder is returned as the
// database path.
TEST(ZoteroDbDiscovery, FolderNamedLikeTheDatabaseCounts) {
    TempDir tmp;
    std::filesystem::create_directories(tmp.path() / "Zotero" / "zotero.sqlite");
    LogLines log;
    auto found = resolve_zotero_db_path(std::nullopt, log.sink(), env_of({{"HOME", tmp.path().string()}}));
    ASSERT_TRUE(found.ok());
    EXPECT_EQ(found.value(), tmp.path() / "Zotero" / "zotero.sqlite");
}

// An empty HOME is still a set variable, so the candidates become relative paths and the result is
// relative too. With just the second candidate present, the search also has to pass over the
// first.
TEST(ZoteroDbDiscovery, EmptyHomeMeansTheWorkingFolder) {
    TempDir tmp;
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(tmp.path());
    write_file("Library/Application Support/Zotero/zotero.sqlite");
    LogLines log;
    auto found = resolve_zotero_db_path(std::nullopt, log.sink(), env_of({{"HOME", ""}}));
    // Restored before the first ASSERT, which may leave the function. The working folder belongs
    // to the whole process, so later tests would inherit it.
    std::filesystem::current_path(before);
    ASSERT_TRUE(found.ok());
    EXPECT_EQ(found.value(), std::filesystem::path("Library/Application Support/Zotero/zotero.sqlite"));
}

// A given path is checked for existence and handed back as typed, with its "/./" kept. A missing
// one gets its own error text, not that of the search, although HOME is set: there is no falling
// back to the candidates.
TEST(ZoteroDbDiscovery, GivenPathIsOnlyConfirmed) {
    TempDir tmp;
    const std::string existing = (tmp.path() / "my.sqlite").string();
    write_file(existing);
    const std::string missing = (tmp.path() / "nope.sqlite").string();
    struct Case {
        std::string given;
        bool exists;
    };
    // The last entry names a real file followed by a NUL byte and must fail, so the text may not
    // be cut at the NUL. The length argument is needed because the literal alone would give an
    // empty string.
    const Case cases[] = {{existing, true},
                          {tmp.path().string() + "/./my.sqlite", true},
                          {missing, false},
                          {"", false},
                          {existing + std::string("\0", 1), false}};
    for (const auto& c : cases) {
        LogLines log;
        auto found = resolve_zotero_db_path(c.given, log.sink(), env_of({{"HOME", tmp.path().string()}}));
        if (c.exists) {
            ASSERT_TRUE(found.ok()) << c.given;
            // Compares the stored text, since path equality would overlook a difference such as
            // doubled slashes.
            EXPECT_EQ(found.value().native(), c.given);
            EXPECT_TRUE(log.lines().empty());
        } else {
            ASSERT_FALSE(found.ok()) << c.given;
            EXPECT_EQ(found.error(), "provided Zotero database path does not exist");
            EXPECT_EQ(log.lines(),
                      std::vector<std::string>{"[zotero-import] provided_db_path_missing path=" + c.given});
        }
    }
}

// isAvailable is expected to be true when either check succeeds alone. A failed search adds one
// log line, while a connector that does not answer adds none.
TEST(ZoteroProbe, AnswersBothChecks) {
    TempDir tmp;
    const auto appdata = tmp.path() / "appdata";
    write_file(appdata / "Zotero" / "zotero.sqlite");
    // The cases add their fraction to this: 504216300 prints as .504216300, 5000000 as .005, and
    // nothing as no fraction at all.
    const std::int64_t t0 = 1741064767LL * 1000000000LL;  // 2025-03-04T05:06:07Z

    // Serves one connection, so one case at most may use its port. Its thread waits 3000 ms from
    // here for that connection, and the case that runs first uses up part of that time.
    LoopbackPeer running({{"HTTP/1.1 200 OK\r\n\r\n"}});
    LoopbackPeer refusing({}, false);
    struct Case {
        const char* name;
        std::uint16_t port;
        std::map<std::string, std::string> env;
        std::int64_t clock_ns;
        std::string json;
        std::size_t log_lines;
    };
    const Case cases[] = {
        {"nothing",
         refusing.port(),
         {},
         t0,
         R"({"isRunning":false,"hasDatabase":false,"isAvailable":false,"resolvedDbPath":null,)"
         R"("lastCheckedAt":"2025-03-04T05:06:07+00:00"})",
         1},
        {"connector only",
         running.port(),
         {{"HOME", (tmp.path() / "none").string()}},
         t0 + 504216300,
         R"({"isRunning":true,"hasDatabase":false,"isAvailable":true,"resolvedDbPath":null,)"
         R"("lastCheckedAt":"2025-03-04T05:06:07.504216300+00:00"})",
         1},
        {"database only",
         refusing.port(),
         {{"APPDATA", appdata.string()}},
         t0 + 5000000,
         R"({"isRunning":false,"hasDatabase":true,"isAvailable":true,"resolvedDbPath":")" +
             (appdata / "Zotero" / "zotero.sqlite").string() +
             R"(","lastCheckedAt":"2025-03-04T05:06:07.005+00:00"})",
         0},
    };
    for (const auto& c : cases) {
        ZoteroProbeOptions options;
        options.ping = quick_ping(c.port);
        options.env = env_of(c.env);
        // Has to be in place before the probe reads the time for lastCheckedAt. It lives for one
        // pass of the loop, so the next case pins its own time.
        ScopedWallClock clock([ns = c.clock_ns] { return WallTime(std::chrono::nanoseconds(ns)); });
        LogLines log;
        const auto availability = probe_zotero_availability(log.sink(), options);
        EXPECT_EQ(to_json(availability), c.json) << c.name;
        EXPECT_EQ(log.lines().size(), c.log_lines) << c.name;
        for (const auto& line : log.lines())
            EXPECT_EQ(line, "[zotero-import] auto_discovery_failed for zotero.sqlite");
    }
}

// The search only looks at what stands at each candidate path and never opens it, so a FIFO there
// (whose open would wait for a writer) is found like any other entry without blocking the probe.
TEST(ZoteroProbe, AFifoAtTheDefaultPathDoesNotBlock) {
    TempDir home;
    const auto fifo = home.path() / "Zotero" / "zotero.sqlite";
    std::filesystem::create_directories(fifo.parent_path());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    LoopbackPeer refusing({}, false);
    ZoteroProbeOptions options;
    options.ping = quick_ping(refusing.port());
    options.env = env_of({{"HOME", home.path().string()}});
    LogLines log;
    const auto availability = probe_zotero_availability(log.sink(), options);
    EXPECT_TRUE(availability.has_database);
    EXPECT_EQ(availability.resolved_db_path, fifo.string());
}

// Calls to_json on a record built by hand, so the path may hold characters that need escaping:
// backslash, quote and newline each become a two-character escape. The raw literals show the
// output as it is written.
TEST(ZoteroProbe, JsonEscapesThePath) {
    ZoteroAvailability a{false, true, true, "C:\\Users\\\"q\"\n", "2025-01-01T00:00:00.000001+00:00"};
    EXPECT_EQ(
        to_json(a),
        R"({"isRunning":false,"hasDatabase":true,"isAvailable":true,"resolvedDbPath":"C:\\Users\\\"q\"\n",)"
        R"("lastCheckedAt":"2025-01-01T00:00:00.000001+00:00"})");
}

}  // namespace
}  // namespace tessarka::zotero
