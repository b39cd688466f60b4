/*
 * Probes for Zotero in two independent ways, a small HTTP exchange over a non-blocking socket and
 * a search for the database file, and joins both results into one answer. The ping runs connect,
 * send and read in turn; whenever one of them would block, it waits in poll under its own limit
 * and under a deadline shared by all three. The two checks run on separate threads and share no
 * result variable, so the answer is put together only after both are joined.
 */
#include "services/zotero_import/availability.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <memory>
#include <thread>
#include <vector>

#include "services/zotero_import/detail.h"
#include "support/fd.h"
#include "support/sqlite.h"
#include "support/time.h"
#include "support/utf8.h"

namespace tessarka::zotero {
namespace {

using Clock = std::chrono::steady_clock;

// Waits until `fd` is ready for `events`, at most `limit` and never past `deadline`. False on
// time-out or a poll failure; readiness with an error is left to the next socket call to report.
bool wait_ready(int fd, short events, std::chrono::milliseconds limit, Clock::time_point deadline) {
    // Fixed once, so that waits restarted after a signal do not extend the limit.
    const auto until = std::min(Clock::now() + limit, deadline);
    for (;;) {
        // Rounded up because poll takes whole milliseconds: with 0.4 ms left it waits 1 ms, where
        // rounding down would give 0 and end the wait early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, static_cast<int>(left.count()));
        if (r > 0) return true;
        if (r == 0) return false;
        if (errno != EINTR) return false;
    }
}

bool connect_with_limit(int fd, const addrinfo& addr, std::chrono::milliseconds limit,
                        Clock::time_point deadline) {
    if (::connect(fd, addr.ai_addr, addr.ai_addrlen) == 0) return true;
    // A non-blocking connect interrupted by a signal goes on in the background like EINPROGRESS.
    if (errno != EINPROGRESS && errno != EINTR) return false;
    if (!wait_ready(fd, POLLOUT, limit, deadline)) return false;
    // A socket also turns writable when its connect has failed; SO_ERROR tells the two outcomes
    // apart.
    int err = 0;
    socklen_t len = sizeof err;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return false;
    return err == 0;
}

// The limit applies to each wait, not to the whole send: it starts anew whenever the socket's
// buffer is full, and only the deadline bounds the sum of the waits.
bool send_all(int fd, std::string_view data, std::chrono::milliseconds limit, Clock::time_point deadline) {
    while (!data.empty()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return; without it SIGPIPE
        // could end the process.
        const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n > 0) {
            // A send may take only part of the data; the rest goes out on the next round.
            data.remove_prefix(static_cast<std::size_t>(n));
        } else if (n == 0) {
            return false;
        } else if (errno == EINTR) {
            continue;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!wait_ready(fd, POLLOUT, limit, deadline)) return false;
        } else {
            return false;
        }
    }
    return true;
}

// Reads until the peer closes. Nothing when a read fails, times out or the answer grows too long.
std::optional<std::string> read_to_end(int fd, const ConnectorPingOptions& o, Clock::time_point deadline) {
    std::string answer;
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n > 0) {
            answer.append(chunk, static_cast<std::size_t>(n));
            // Tested after the append, so an answer of exactly the maximum passes, and the buffer
            // can exceed it by at most one chunk before the read is given up.
            if (answer.size() > o.max_answer_bytes) return std::nullopt;
        } else if (n == 0) {
            return answer;
        } else if (errno == EINTR) {
            continue;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!wait_ready(fd, POLLIN, o.read_limit, deadline)) return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
}

}  // namespace

bool is_connector_answer(std::string_view answer) {
    if (sqlite::utf8_fault(answer)) return false;
    // substr shortens itself to what is there, so an answer of fewer than 12 bytes, even an empty
    // one, is compared without an exception.
    const std::string_view head = answer.substr(0, 12);
    if (head == "HTTP/1.1 200" || head == "HTTP/1.0 200") return true;
    return answer.find("Zotero is running") != std::string_view::npos ||
           answer.find("Zotero Connector Server is Available") != std::string_view::npos;
}

bool ping_zotero_connector(const ConnectorPingOptions& o) {
    // Taken before any socket work, so that all steps draw on the same budget. With the default
    // limits, a peer sending one byte every 400 ms never reaches the 500 ms read limit, but is cut
    // off at 2000 ms.
    const auto deadline = Clock::now() + o.overall_limit;

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // Numeric host and port only: no name lookup takes place, which could block outside the
    // deadline. A host given as a name makes the ping answer false.
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (::getaddrinfo(o.host.c_str(), std::to_string(o.port).c_str(), &hints, &found) != 0) return false;
    // Frees the list on every return below; `target` refers into it, so it has to live until the
    // function ends.
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, &::freeaddrinfo);
    if (!found) return false;
    const addrinfo& target = *found;

    // Non-blocking, because the time limits work only if connect, send and recv return at once and
    // leave the waiting to wait_ready.
    Fd sock(::socket(target.ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, target.ai_protocol));
    if (sock.get() < 0) return false;
    if (!connect_with_limit(sock.get(), target, o.connect_limit, deadline)) return false;
    if (!send_all(sock.get(), kConnectorPingRequest, o.write_limit, deadline)) return false;
    const auto answer = read_to_end(sock.get(), o, deadline);
    return answer && is_connector_answer(*answer);
}

std::optional<std::string> process_env(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    // Copied, since a later change to the environment may invalidate the pointer getenv returned.
    return std::string(value);
}

Result<std::filesystem::path> resolve_zotero_db_path(const std::optional<std::string>& given_path,
                                                     const LogSink& log, const EnvLookup& env) {
    namespace fs = std::filesystem;
    // A given path that is missing ends in an error and does not fall back to the search, so a
    // database other than the one asked for is never picked.
    if (given_path) {
        fs::path p(*given_path);
        if (detail::path_exists(p)) return p;
        log_zotero_import("provided_db_path_missing path=" + *given_path, log);
        return Err("provided Zotero database path does not exist");
    }

    std::vector<fs::path> candidates;
    auto usable = [&](const char* name) -> std::optional<std::string> {
        // Calling an empty std::function would throw; without a lookup each variable counts as
        // unset.
        auto value = env ? env(name) : std::nullopt;
        if (value && !sqlite::utf8_fault(*value)) return value;
        return std::nullopt;
    };
    if (auto home = usable("HOME")) {
        candidates.push_back(fs::path(*home) / "Zotero" / "zotero.sqlite");
        candidates.push_back(fs::path(*home) / "Library" / "Application Support" / "Zotero" /
                             "zotero.sqlite");
    }
    if (auto appdata = usable("APPDATA")) {
        candidates.push_back(fs::path(*appdata) / "Zotero" / "zotero.sqlite");
    }
    // The order of the candidates is their priority: the first that exists wins, even if others
    // exist too.
    for (const auto& candidate : candidates) {
        if (detail::path_exists(candidate)) return candidate;
    }
    log_zotero_import("auto_discovery_failed for zotero.sqlite", log);
    return Err("unable to locate Zotero database automatically");
}

ZoteroAvailability probe_zotero_availability(const LogSink& log, const ZoteroProbeOptions& options) {
    ZoteroAvailability out;
    out.last_checked_at = format_rfc3339_utc(wall_clock_now());

    // Each thread hands back its own result; an exception inside a check counts as a negative answer.
    bool running = false;
    // Both results are declared outside the block so that they outlive the threads. Each is
    // written by one thread and read only after the joins, so no lock is needed.
    std::optional<std::string> db_path;
    {
        std::jthread connector([&running, &options] {
            try {
                running = ping_zotero_connector(options.ping);
            } catch (...) {
                // An exception leaving a thread's function would terminate the process, so it has
                // to be caught inside.
                running = false;
            }
        });
        // If this thread cannot start, the connector thread is joined as the exception unwinds.
        std::jthread database([&db_path, &options, &log] {
            try {
                auto found = resolve_zotero_db_path(std::nullopt, log, options.env);
                // The error text is dropped here because resolve_zotero_db_path has already logged
                // the failure. A path that is not valid UTF-8 is converted to text for the answer.
                if (found) db_path = utf8::lossy(found->native());
            } catch (...) {
                db_path.reset();
            }
        });
        connector.join();
        database.join();
    }

    out.is_running = running;
    out.has_database = db_path.has_value();
    // Either one is enough: a database file counts while Zotero is closed, and a running connector
    // counts without a file found.
    out.is_available = out.is_running || out.has_database;
    out.resolved_db_path = std::move(db_path);
    return out;
}

}  // namespace tessarka::zotero
