// Shared parts of the desktop test programs (run under Xvfb by the suites in tests/e2e): the
// result lines they print, a loopback HTTP server for outside pages, and reading the screen.
//
// A result line is one JSON object per line:  {"case": name, "pass": bool, "detail": text}.
#pragma once

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>

namespace tessarka::probe {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// The kernel's record of when this process started, on the boot-time clock (CLOCK_BOOTTIME), in
// milliseconds; its resolution is one clock tick (10 ms on usual kernels). A reading taken inside
// the program can only start after the loader, the libraries' constructors and main's first
// lines, so start-up figures are measured from here.
inline double process_start_boottime_ms() {
    static const double started = [] {
        std::ifstream in("/proc/self/stat");
        std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The command name (field 2) may hold blanks and parentheses: the fields after it are
        // counted from its last ')'. The start time is field 22, the 20th after it.
        std::istringstream rest(stat.substr(stat.rfind(')') + 2));
        std::string field;
        for (int i = 3; i <= 22 && rest >> field; ++i) {
        }
        const double ticks_per_s = static_cast<double>(::sysconf(_SC_CLK_TCK));
        return std::stod(field) * 1000.0 / ticks_per_s;
    }();
    return started;
}

inline double clock_ms(clockid_t clock) {
    timespec ts{};
    ::clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Milliseconds since the process started (not since the first reading).
inline double ms_since_start() {
    return clock_ms(CLOCK_BOOTTIME) - process_start_boottime_ms();
}

// The process start on the wall clock (Unix epoch milliseconds), to place a page's
// `performance.timeOrigin + entry.startTime` on the process clock.
inline double process_start_epoch_ms() {
    return clock_ms(CLOCK_REALTIME) - ms_since_start();
}

inline void print_line(const json& line) {
    std::cout << line.dump(-1, ' ', false, json::error_handler_t::replace) << std::endl;
}

inline std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The cases a run must report. The first report of a case counts; cases still open at the end
// are failed with the reason given.
class Cases {
  public:
    void expect(std::set<std::string> names) { open_.insert(names.begin(), names.end()); }
    void report(const std::string& name, bool pass, const std::string& detail) {
        if (done_.contains(name)) return;
        done_.insert(name);
        open_.erase(name);
        failed_ += pass ? 0 : 1;
        print_line({{"case", name}, {"pass", pass}, {"detail", detail}});
        if (on_change) on_change();
    }
    bool done(const std::string& name) const { return done_.contains(name); }
    bool all_done() const { return open_.empty(); }
    void fail_open(const std::string& why) {
        const auto open = open_;
        for (const auto& name : open) report(name, false, why);
    }
    int failed() const { return failed_; }
    std::function<void()> on_change;

  private:
    std::set<std::string> open_, done_;
    int failed_ = 0;
};

// A libsoup server on 127.0.0.1 at a free port with one handler for every path; the port, or 0
// when it cannot listen.
inline int start_loopback_server(SoupServer*& server, SoupServerCallback handler, gpointer data) {
    server = soup_server_new(nullptr, nullptr);
    soup_server_add_handler(server, nullptr, handler, data, nullptr);
    GError* error = nullptr;
    if (!soup_server_listen_local(server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
        std::fprintf(stderr, "probe: loopback server: %s\n", error ? error->message : "?");
        if (error) g_error_free(error);
        return 0;
    }
    int port = 0;
    GSList* uris = soup_server_get_uris(server);
    if (uris) port = g_uri_get_port(static_cast<GUri*>(uris->data));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    return port;
}

// ---- the screen

struct Rgb {
    int r, g, b;
};

inline std::optional<Rgb> pixel(GdkPixbuf* shot, int x, int y) {
    if (x < 0 || y < 0 || x >= gdk_pixbuf_get_width(shot) || y >= gdk_pixbuf_get_height(shot))
        return std::nullopt;
    const guchar* p = gdk_pixbuf_get_pixels(shot) + y * gdk_pixbuf_get_rowstride(shot) +
                      x * gdk_pixbuf_get_n_channels(shot);
    return Rgb{p[0], p[1], p[2]};
}

inline bool near(std::optional<Rgb> c, Rgb want) {
    return c && std::abs(c->r - want.r) < 40 && std::abs(c->g - want.g) < 40 && std::abs(c->b - want.b) < 40;
}

inline std::string describe(std::optional<Rgb> c) {
    if (!c) return "outside";
    char text[16];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c->r, c->g, c->b);
    return text;
}

// The visible top-level window with this title, or null.
inline GtkWindow* toplevel(const char* title) {
    GList* all = gtk_window_list_toplevels();
    GtkWindow* found = nullptr;
    for (GList* l = all; l; l = l->next)
        if (gtk_widget_get_visible(GTK_WIDGET(l->data)) &&
            g_strcmp0(gtk_window_get_title(GTK_WINDOW(l->data)), title) == 0)
            found = GTK_WINDOW(l->data);
    g_list_free(all);
    return found;
}

// The whole screen and the origin of `window` on it; null when either is not there yet.
// The caller unrefs the picture.
inline GdkPixbuf* screen_shot(GtkWindow* window, int& origin_x, int& origin_y) {
    GdkWindow* gdk = window ? gtk_widget_get_window(GTK_WIDGET(window)) : nullptr;
    if (!gdk) return nullptr;
    gdk_window_get_origin(gdk, &origin_x, &origin_y);
    GdkWindow* root = gdk_get_default_root_window();
    return gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root), gdk_window_get_height(root));
}

}  // namespace tessarka::probe
