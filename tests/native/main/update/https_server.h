// A small HTTPS server on 127.0.0.1 for the updater tests: one thread, one connection at a time,
// a fixed table of answers by path. Its certificate is made for the test and trusted only by it.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tessarka::testing {

// The tests fill this by position, as {200, body} or {200, body, false}, so the order of the
// fields is part of its use and a new field belongs at the end.
struct HttpAnswer {
    int status = 200;
    std::string body;
    bool content_length = true;  // false: no length header, the body ends when the connection closes
};

class HttpsServer {
  public:
    HttpsServer(const std::string& cert_file, const std::string& key_file) {
        ctx_ = SSL_CTX_new(TLS_server_method());
        if (!ctx_ || SSL_CTX_use_certificate_chain_file(ctx_, cert_file.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(ctx_, key_file.c_str(), SSL_FILETYPE_PEM) != 1) {
            throw std::runtime_error("test server: cannot load the certificate");
        }
        listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        // sin_port is still 0 from the zero initialisation, so bind takes a free port picked by
        // the kernel, and getsockname writes that port back into addr. Parallel test runs
        // therefore do not collide on a fixed port.
        if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(listen_fd_, 16) != 0 ||
            ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
            throw std::runtime_error("test server: cannot listen on 127.0.0.1");
        }
        port_ = ntohs(addr.sin_port);
        // Started last, because serve() uses ctx_ and listen_fd_. Clients may connect as soon as
        // the constructor returns: the kernel queues them until the thread accepts.
        thread_ = std::thread([this] { serve(); });
    }

    ~HttpsServer() {
        // The thread must have ended before the socket and the context it uses are released. An
        // idle thread notices the flag within one 50 ms poll, a busy one after its current
        // connection.
        stop_ = true;
        thread_.join();
        ::close(listen_fd_);
        SSL_CTX_free(ctx_);
    }

    HttpsServer(const HttpsServer&) = delete;
    HttpsServer& operator=(const HttpsServer&) = delete;

    // May be called while the server runs. A second answer for the same path replaces the first,
    // from the next lookup on.
    void answer(const std::string& path, HttpAnswer a) {
        std::lock_guard lock(mutex_);
        answers_[path] = std::move(a);
    }

    std::string url(const std::string& path) const {
        return "https://127.0.0.1:" + std::to_string(port_) + path;
    }

    // The request heads received so far.
    std::vector<std::string> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

  private:
    void serve() {
        while (!stop_) {
            pollfd p{listen_fd_, POLLIN, 0};
            // The short timeout brings the loop back to stop_; a plain blocking accept would leave
            // the destructor waiting in join.
            if (::poll(&p, 1, 50) <= 0) continue;
            const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            handle(fd);
            ::close(fd);
        }
    }

    void handle(int fd) {
        timeval tv{5, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        SSL* ssl = SSL_new(ctx_);
        SSL_set_fd(ssl, fd);
        if (SSL_accept(ssl) == 1) {
            std::string head;
            char buf[4096];
            // The whole head is searched after each read, so a blank line split over two reads is
            // still found. The size is checked before a read, so the head can pass 65536 by less
            // than one buffer.
            while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
                const int n = SSL_read(ssl, buf, sizeof buf);
                if (n <= 0) break;
                head.append(buf, static_cast<std::size_t>(n));
            }
            std::string path;
            // For "GET /pkg HTTP/1.1" the second space is at 8, so 4 characters from position 4
            // give "/pkg". A query string stays part of the path, and another method leaves the
            // path empty.
            if (head.starts_with("GET ")) path = head.substr(4, head.find(' ', 4) - 4);
            HttpAnswer a{404, "not here"};
            {
                // The answer is copied out under the lock, so the slow writes below do not hold up
                // answer() or requests().
                std::lock_guard lock(mutex_);
                requests_.push_back(head);
                if (auto it = answers_.find(path); it != answers_.end()) a = it->second;
            }
            std::string out = "HTTP/1.1 " + std::to_string(a.status) + " Test\r\nConnection: close\r\n";
            if (a.content_length) out += "Content-Length: " + std::to_string(a.body.size()) + "\r\n";
            out += "\r\n";
            SSL_write(ssl, out.data(), static_cast<int>(out.size()));
            // The body goes out in pieces, as a real download does.
            for (std::size_t pos = 0; pos < a.body.size(); pos += 1000) {
                const std::string piece = a.body.substr(pos, 1000);
                if (SSL_write(ssl, piece.data(), static_cast<int>(piece.size())) <= 0) break;
            }
            // Sends the TLS closing message, by which a client can tell a finished body from a cut
            // one. That matters for answers without a length.
            SSL_shutdown(ssl);
        }
        SSL_free(ssl);
        // OpenSSL keeps its errors per thread; those of a failed handshake would otherwise still
        // be queued when the next connection is handled.
        ERR_clear_error();
    }

    SSL_CTX* ctx_ = nullptr;
    int listen_fd_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    // Guards answers_ and requests_, which the test thread and the server thread share. It is
    // mutable so that the const requests() can lock it.
    mutable std::mutex mutex_;
    std::map<std::string, HttpAnswer> answers_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

}  // namespace tessarka::testing
