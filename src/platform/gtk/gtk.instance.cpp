// Single instance per identifier: a Unix socket `<identifier>.instance` in $XDG_RUNTIME_DIR (else
// in the application data folder). The first process listens on it; a later one connects, sends
// its argument list and working folder as one JSON line, waits for "ok" and ends with status 0.
// Only peers of the same user are heard; the socket file has mode 0600.
#include <fcntl.h>
#include <fmt/format.h>
#include <glib-unix.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/gtk/gtk.internal.h"
#include "support/fd.h"
#include "support/fs.h"

namespace tessarka::platform::gtk {
namespace {

// Limit on what a client may buffer without finishing its line: 1 << 20 is 1,048,576 bytes.
// `on_client` looks for the newline first, so a line completed by the same read that passes the
// limit is still taken.
constexpr std::size_t kMaxMessage = 1 << 20;
// Used on both sides: `hand_over` allows this long for each wait, while an accepted client gets it
// once for its whole connection, and arriving data does not renew it.
constexpr int kAnswerTimeoutMs = 5000;

// "<path>: <the system's text for errno_value>"
std::string path_error(const std::filesystem::path& path, int errno_value) {
    return fmt::format("{}: {}", path.string(), os_error_text(errno_value));
}

// `sun_path` is a fixed array that must also hold the terminating null. With Linux's 108 bytes, a
// path of 107 bytes fits and one of 108 is refused rather than cut short.
Result<sockaddr_un> address_of(const std::filesystem::path& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.native().size() >= sizeof addr.sun_path)
        return Err(fmt::format("the single-instance socket path is too long: {}", path.string()));
    std::memcpy(addr.sun_path, path.c_str(), path.native().size() + 1);
    return addr;
}

// A socket write that does not raise SIGPIPE when the peer is gone.
bool send_all(int fd, std::string_view data) {
    while (!data.empty()) {
        // `send` may take only part of the data, so the loop goes on with the rest. On a
        // non-blocking socket a full send buffer ends it with false.
        const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Sends the launch to the running instance and waits for its "ok".
Status hand_over(int fd, const SecondLaunch& launch) {
    // The newline marks the end of the message. Indent -1 keeps the JSON on one line and newlines
    // inside arguments are escaped, so none appears earlier. Arguments may be bytes that are not
    // UTF-8, on which `dump` would throw by default; `replace` substitutes them instead.
    const std::string message =
        nlohmann::json{{"args", launch.args}, {"working_dir", launch.working_dir}}.dump(
            -1, ' ', false, nlohmann::json::error_handler_t::replace) +
        "\n";
    if (!send_all(fd, message))
        return Err(fmt::format("could not reach the running instance: {}", os_error_text(errno)));
    std::string answer;
    char buffer[16];
    // The answer may arrive in pieces, so reading goes on until a newline is in.
    while (answer.find('\n') == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, kAnswerTimeoutMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return Err("the running instance did not answer");
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Err("the running instance closed the connection");
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    if (answer != "ok\n") return Err("the running instance refused the launch");
    return Ok();
}

// All or nothing: one argument that is not a string rejects the whole launch. An empty argument
// list passes, and unknown keys are ignored. Parsing with exceptions off keeps bad input from
// throwing into the GLib callback.
std::optional<SecondLaunch> parse_launch(std::string_view line) {
    const auto v = nlohmann::json::parse(line, nullptr, false);
    if (v.is_discarded() || !v.is_object()) return std::nullopt;
    const auto args = v.find("args");
    const auto dir = v.find("working_dir");
    if (args == v.end() || !args->is_array() || dir == v.end() || !dir->is_string()) return std::nullopt;
    SecondLaunch launch;
    for (const auto& a : *args) {
        if (!a.is_string()) return std::nullopt;
        launch.args.push_back(a.get<std::string>());
    }
    launch.working_dir = dir->get<std::string>();
    return launch;
}

}  // namespace

// One accepted connection, owned by the guard's `clients_`. Both GLib sources carry a raw pointer
// to it, so whichever ends the connection must remove the other before the delete. An id of 0
// means no such source.
struct InstanceGuard::Client {
    InstanceGuard* guard;
    Fd fd;
    guint source = 0;
    guint timeout = 0;
    std::string buffer;
};

// Tries to connect first and becomes the listener only if nobody answers. `guard` is set for
// `Primary` alone; after `HandedOver` or an error it is left as it was. A failed handover is an
// error, not a reason to take over the socket.
Result<InstanceGuard::Outcome> InstanceGuard::acquire(std::string_view identifier,
                                                      const Result<std::filesystem::path>& app_data_dir,
                                                      const SecondLaunch& launch,
                                                      std::unique_ptr<InstanceGuard>& guard) {
    std::filesystem::path dir;
    std::error_code ec;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // Only an absolute path to an existing folder counts; otherwise the application data folder is
    // used, and created if needed.
    if (runtime && runtime[0] == '/' && std::filesystem::is_directory(runtime, ec)) {
        dir = runtime;
    } else if (app_data_dir.ok()) {
        dir = *app_data_dir;
        std::filesystem::create_directories(dir, ec);
        if (ec) return Err(path_error(dir, ec.value()));
    } else {
        return Err(fmt::format("no folder for the single-instance socket: {}", app_data_dir.error()));
    }
    const std::filesystem::path path = dir / (std::string(identifier) + ".instance");
    const auto addr = address_of(path);
    if (!addr.ok()) return Err(addr.error());

    // Two processes starting at once must not both decide to be the first.
    const std::filesystem::path lock_path = dir / (std::string(identifier) + ".instance.lock");
    // The lock file is left in place on purpose of the locking: if it were deleted, two processes
    // could each lock a different file of the same name.
    Fd lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (lock.get() < 0) return Err(path_error(lock_path, errno));
    while (::flock(lock.get(), LOCK_EX) != 0) {
        if (errno != EINTR) return Err(path_error(lock_path, errno));
    }

    Fd client(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (client.get() < 0) return Err(os_error_text(errno));
    if (::connect(client.get(), reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr) == 0) {
        TSR_TRY(hand_over(client.get(), launch));
        return Outcome::HandedOver;
    }
    // Refused means a socket file without a listener, ENOENT no file at all. After any other error
    // a listener may still exist, so its file is not touched.
    if (errno != ECONNREFUSED && errno != ENOENT) return Err(path_error(path, errno));

    // Nobody listens: a socket file left by a process that died is ours to replace.
    ::unlink(path.c_str());
    // Non-blocking, because `on_accept` calls accept until nothing is left and would otherwise
    // hang the main loop.
    Fd server(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (server.get() < 0) return Err(os_error_text(errno));
    // `bind` creates the file with the mode the umask leaves, so the mask keeps other users out
    // even before the chmod. It is process-wide, hence restored at once, with bind's errno saved
    // first.
    const mode_t old_mask = ::umask(0077);
    const int bound = ::bind(server.get(), reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr);
    const int bind_errno = errno;
    ::umask(old_mask);
    if (bound != 0) return Err(path_error(path, bind_errno));
    if (::chmod(path.c_str(), 0600) != 0 || ::listen(server.get(), 8) != 0)
        return Err(path_error(path, errno));
    struct stat st {};
    // Device and inode identify this very file, for the destructor's check.
    if (::stat(path.c_str(), &st) != 0) return Err(path_error(path, errno));

    guard.reset(new InstanceGuard());
    guard->fd_ = std::move(server);
    guard->path_ = path;
    guard->dev_ = st.st_dev;
    guard->ino_ = st.st_ino;
    return Outcome::Primary;
}

// The sources go before the objects they point to, and the listening watch before its descriptor
// is closed.
InstanceGuard::~InstanceGuard() {
    for (Client* c : clients_) {
        if (c->source) g_source_remove(c->source);
        if (c->timeout) g_source_remove(c->timeout);
        delete c;
    }
    if (source_) g_source_remove(source_);
    fd_.close();
    // Remove the socket file only while it is still the one this process made.
    struct stat st {};
    if (!path_.empty() && ::stat(path_.c_str(), &st) == 0 && st.st_dev == dev_ && st.st_ino == ino_)
        ::unlink(path_.c_str());
}

// Launches that connect between `acquire` and this call wait in the listen backlog. The callback
// is stored before the watch can fire.
void InstanceGuard::serve(std::function<void(SecondLaunch)> on_launch) {
    on_launch_ = std::move(on_launch);
    source_ = g_unix_fd_add(fd_.get(), G_IO_IN, on_accept, this);
}

gboolean InstanceGuard::on_accept(gint fd, GIOCondition, gpointer self) {
    auto* guard = static_cast<InstanceGuard*>(self);
    while (true) {
        Fd peer(::accept4(fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!peer.is_open()) break;
        ucred cred{};
        socklen_t len = sizeof cred;
        // The kernel supplies the peer's user id, so the client cannot choose it. A mismatch skips
        // this peer and the loop goes on to the next.
        if (::getsockopt(peer.get(), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::geteuid())
            continue;
        auto* client = new Client{guard, std::move(peer)};
        guard->clients_.push_back(client);
        client->source = g_unix_fd_add(
            client->fd.get(), static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), on_client, client);
        // A peer that connects and says nothing is dropped.
        client->timeout = g_timeout_add(
            kAnswerTimeoutMs,
            [](gpointer data) -> gboolean {
                auto* c = static_cast<Client*>(data);
                // Returning `G_SOURCE_REMOVE` ends this timer, so only the read watch needs
                // removing by hand.
                c->timeout = 0;
                if (c->source) g_source_remove(c->source);
                c->source = 0;
                std::erase(c->guard->clients_, c);
                delete c;
                return G_SOURCE_REMOVE;
            },
            client);
    }
    return G_SOURCE_CONTINUE;
}

// Reads until the socket is empty, then keeps the partial line in `buffer` for the next call. The
// connection ends on a full line, a close, an error or the size limit; a line cut off by a close
// is discarded.
gboolean InstanceGuard::on_client(gint fd, GIOCondition, gpointer data) {
    auto* c = static_cast<Client*>(data);
    char buffer[4096];
    std::optional<SecondLaunch> launch;
    bool done = false;
    while (true) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n <= 0) {
            done = true;
            break;
        }
        c->buffer.append(buffer, static_cast<std::size_t>(n));
        if (const auto nl = c->buffer.find('\n'); nl != std::string::npos) {
            // Only the first line counts; bytes after its newline are ignored.
            launch = parse_launch(std::string_view(c->buffer).substr(0, nl));
            done = true;
            break;
        }
        if (c->buffer.size() > kMaxMessage) {
            done = true;
            break;
        }
    }
    if (!done) return G_SOURCE_CONTINUE;
    // Answered before the callback runs, so the launching process does not wait for it. A
    // malformed line gets no "ok": the launcher sees the connection close and reports an error.
    if (launch) send_all(fd, "ok\n");
    // Copied out because `c` is deleted before the callback is called.
    InstanceGuard* guard = c->guard;
    if (c->timeout) g_source_remove(c->timeout);
    std::erase(guard->clients_, c);
    delete c;
    if (launch && guard->on_launch_) guard->on_launch_(std::move(*launch));
    return G_SOURCE_REMOVE;
}

}  // namespace tessarka::platform::gtk
