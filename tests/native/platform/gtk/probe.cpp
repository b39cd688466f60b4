// Desktop test program of the GTK backend (run by tests/e2e/desktop-platform/run under Xvfb, and
// by bench/platform/run). It starts the real backend with a small embedded page set, the real
// command grants and a loopback HTTP server for outside pages, and prints one JSON line per
// result:  {"case": name, "pass": bool, "detail": text}  (and {"bench": ...} for benchmarks).
//
//   platform_gtk_probe bridge   --shot FILE        own and outside pages, events, assets, layout
//   platform_gtk_probe storage  --mode write|read --token T
//   platform_gtk_probe loads                       the address a load is announced with
//   PROBE_SCENARIO=instance [PROBE_EXPECT_ARG=A PROBE_EXPECT_CWD=D] platform_gtk_probe [deep link]
//     (the scenario comes from the environment here, so that the command line can be exactly
//     the program and one deep link)
//   platform_gtk_probe bench-start | bench-bridge [--calls N]
//
// Every scenario ends within --timeout-ms (default 60000); cases still open then fail.
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <sys/stat.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

#include "context/command_grants.h"
#include "context/embedded_files.h"
#include "platform/asset.h"
#include "platform/gtk/gtk.h"
#include "platform/page_api.h"
#include "platform/paths.h"
#include "platform/reply_object.h"
#include "probe_support/probe_cases.h"

namespace tessarka::embedded {
extern const EmbeddedFileData probe_pages;
}

namespace {

using namespace tessarka::platform;
using nlohmann::json;
using tessarka::Err;
using tessarka::Ok;
using tessarka::Status;
using Clock = std::chrono::steady_clock;
using namespace tessarka::probe;

std::string arg_value(const std::vector<std::string>& args, std::string_view name,
                      std::string fallback = {}) {
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == name) return args[i + 1];
    return fallback;
}

// ---- the loopback HTTP server (outside pages)

struct Remote {
    SoupServer* server = nullptr;
    int port = 0;
    std::filesystem::path dir;
    std::function<void(const json&)> on_report;
};

void serve_remote(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*, gpointer data) {
    auto* remote = static_cast<Remote*>(data);
    const std::string p = path;
    SoupMessageHeaders* out = soup_server_message_get_response_headers(msg);
    if (p == "/report") {
        SoupMessageBody* body = soup_server_message_get_request_body(msg);
        GBytes* bytes = soup_message_body_flatten(body);
        gsize size = 0;
        const auto* text = static_cast<const char*>(g_bytes_get_data(bytes, &size));
        const auto report = json::parse(std::string(text ? text : "", size), nullptr, false);
        g_bytes_unref(bytes);
        if (!report.is_discarded() && remote->on_report) remote->on_report(report);
        soup_server_message_set_status(msg, 204, nullptr);
        return;
    }
    if (p == "/hello") {
        soup_message_headers_append(out, "Access-Control-Allow-Origin", "*");
        soup_server_message_set_response(msg, "text/plain", SOUP_MEMORY_COPY, "hello", 5);
        soup_server_message_set_status(msg, 200, nullptr);
        return;
    }
    if (p == "/download") {
        soup_message_headers_append(out, "Content-Disposition",
                                    "attachment; filename=\"probe-download.txt\"");
        soup_server_message_set_response(msg, "application/octet-stream", SOUP_MEMORY_COPY, "downloaded", 10);
        soup_server_message_set_status(msg, 200, nullptr);
        return;
    }
    const std::string file = read_text(remote->dir / p.substr(1));
    if (p.find("..") != std::string::npos || file.empty()) {
        soup_server_message_set_status(msg, 404, nullptr);
        return;
    }
    soup_server_message_set_response(msg, "text/html; charset=utf-8", SOUP_MEMORY_COPY, file.data(),
                                     file.size());
    soup_server_message_set_status(msg, 200, nullptr);
}

bool start_remote(Remote& remote) {
    remote.port = tessarka::probe::start_loopback_server(remote.server, serve_remote, &remote);
    return remote.port > 0;
}

// ---- the application's hooks: the real grant table and embedded pages

const tessarka::EmbeddedFileTable& pages() {
    static const tessarka::EmbeddedFileTable table(tessarka::embedded::probe_pages);
    return table;
}

AccessCheck grant_check() {
    static const tessarka::CommandGrantTable grants(false);
    return [](std::string_view command, std::string_view window, std::string_view webview,
              const PageContext& page) {
        if (is_builtin_command(command))
            return !grants.check_command_access(command, window, webview, page).empty();
        return grants.admits_own_command(webview, page);
    };
}

OwnFileResolver own_files() {
    return [](std::string_view path) -> std::optional<OwnFile> {
        auto served = pages().serve(path);
        if (!served.ok()) return std::nullopt;
        return OwnFile{std::string(served->bytes.begin(), served->bytes.end()),
                       std::string(served->content_type)};
    };
}

// The CPU time this process has used so far (user + system), in milliseconds.
double cpu_ms() {
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// ---- process memory

std::uint64_t pss_kb_of_tree(pid_t root, int& processes) {
    std::map<pid_t, pid_t> parent;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
        const std::string stat = read_text(entry.path() / "stat");
        const auto close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(stat.substr(close + 2));
        std::string state;
        pid_t ppid = 0;
        rest >> state >> ppid;
        parent[std::stoi(name)] = ppid;
    }
    std::uint64_t total = 0;
    processes = 0;
    for (const auto& [pid, ppid] : parent) {
        pid_t p = pid;
        while (p > 1 && p != root) p = parent.contains(p) ? parent[p] : 0;
        if (p != root) continue;
        std::istringstream rollup(read_text("/proc/" + std::to_string(pid) + "/smaps_rollup"));
        std::string line;
        while (std::getline(rollup, line)) {
            if (!line.starts_with("Pss:")) continue;
            total += std::stoull(line.substr(4));
            ++processes;
            break;
        }
    }
    return total;
}

// ---- scenarios

struct Probe {
    std::vector<std::string> args;
    std::string scenario;
    Cases cases;
    Remote remote;
    gtk::GtkApp* app = nullptr;
    std::shared_ptr<Window> main;
    std::filesystem::path data_dir;
    int listening = 0;
    bool ext_done = false;
    bool pinged = false;
    int loaded = 0;
    int views = 0;
    std::optional<double> all_loaded_ms;
    std::optional<PhysicalSize> expected_resize;
    std::vector<WindowEvent> drag_events;
    std::string dropped_file;
    bool drag_started = false;

    void finish_soon() {
        if (!main) return;
        (void)main->close();
    }
};

AppOptions base_options(Probe& probe, std::string identifier) {
    AppOptions options;
    options.identifier = std::move(identifier);
    options.args = probe.args;
    options.access_check = grant_check();
    options.own_files = own_files();
    options.on_page_load = [&probe](const PageLoad& load) {
        if (std::getenv("PROBE_TRACE"))
            std::fprintf(stderr, "%8.1f ms %s %s %s\n", ms_since_start(), load.webview_label.c_str(),
                         load.event == PageLoadEvent::Started ? "started" : "finished", load.url.c_str());
        if (load.event == PageLoadEvent::Finished && !load.url.empty() && load.url != "about:blank") {
            ++probe.loaded;
            if (probe.loaded == probe.views && !probe.all_loaded_ms) probe.all_loaded_ms = ms_since_start();
        }
    };
    options.commands = [&probe](CommandCall& call) {
        const json body = call.body.is_bytes() ? json() : json::parse(call.body.json_text(), nullptr, false);
        if (call.name == "report") {
            probe.cases.report(body.value("case", "?"), body.value("pass", false), body.value("detail", ""));
            call.reply.resolve("null");
        } else if (call.name == "echo") {
            call.reply.resolve(
                json{{"echo", body}, {"label", call.webview_label}, {"origin", call.origin}}.dump());
        } else if (call.name == "echo_bytes") {
            const auto& raw = call.body.is_bytes() ? call.body.raw() : std::vector<std::uint8_t>{};
            call.reply.resolve(json{{"length", raw.size()}, {"first", raw.empty() ? -1 : raw[0]}}.dump());
        } else if (call.name == "later") {
            Reply reply = call.reply;
            probe.app->runtime().spawn([reply] {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                reply.resolve("\"later\"");
            });
        } else if (call.name == "worker_answer") {
            // The worker holds the only copy of the reply and lets it go after the UI thread has
            // answered the page, so the engine's reply object outlives every other reference.
            probe.app->runtime().spawn([reply = std::move(call.reply), app = probe.app]() mutable {
                reply.resolve("1");
                auto answered = std::make_shared<std::promise<void>>();
                auto after = answered->get_future();
                if (app->run_on_ui([answered] { answered->set_value(); }).ok()) after.wait();
                reply = Reply();
            });
        } else if (call.name == "reply_objects") {
            // This call's own reply object is held while it is answered.
            call.reply.resolve(
                json{{"live", live_reply_objects() - 1}, {"offUi", reply_objects_released_off_ui()}}.dump());
        } else if (call.name == "listening") {
            ++probe.listening;
            call.reply.resolve("null");
            if (probe.cases.on_change) probe.cases.on_change();
        } else if (call.name == "noop") {
            call.reply.resolve("null");
        } else if (call.name == "bench") {
            print_line({{"bench", "bridge"}, {"result", body}});
            call.reply.resolve("null");
            probe.finish_soon();
        } else {
            return false;
        }
        return true;
    };
    return options;
}

// Ends the loop after `ms` whatever happened: a hang fails instead of blocking the runner.
void arm_timeout(Probe& probe, int ms) {
    g_timeout_add(
        static_cast<guint>(ms),
        [](gpointer data) -> gboolean {
            auto* p = static_cast<Probe*>(data);
            p->cases.on_change = nullptr;
            p->cases.fail_open("timed out");
            (void)p->app->exit(1);
            return G_SOURCE_REMOVE;
        },
        &probe);
}

// Looks at the screen until the layout is right (or the time is up): the strip across the top,
// the workspace below it on the left, and nothing of the hidden outside view on the right.
gboolean check_screenshot(gpointer data) {
    auto* probe = static_cast<Probe*>(data);
    if (probe->cases.done("views-at-bounds")) return G_SOURCE_REMOVE;
    int ox = 0, oy = 0;
    GdkPixbuf* shot = screen_shot(toplevel("probe"), ox, oy);
    if (!shot) return G_SOURCE_CONTINUE;
    const Rgb red{0xd0, 0x30, 0x30}, green{0x30, 0xa0, 0x50}, background{0x20, 0x20, 0x20};
    struct Spot {
        const char* what;
        int x, y;
        Rgb want;
    } checks[] = {
        {"strip", 500, 20, red},
        {"strip bottom edge", 500, 41, red},
        {"app top edge", 300, 47, green},
        {"app", 300, 370, green},
        {"app right edge", 597, 370, green},
        {"right of app (hidden ext3)", 603, 370, background},
        {"hidden ext3", 800, 370, background},
        {"hidden ext3 corner", 990, 690, background},
    };
    std::string detail;
    bool pass = true;
    for (const auto& c : checks) {
        const auto got = pixel(shot, ox + c.x, oy + c.y);
        const bool ok = near(got, c.want);
        pass = pass && ok;
        detail += std::string(c.what) + "=" + describe(got) + (ok ? " " : "(wrong) ");
    }
    static int attempts = 0;
    if (pass || ++attempts >= 40) {
        const std::string file = arg_value(probe->args, "--shot", "desktop-platform.png");
        gdk_pixbuf_save(shot, file.c_str(), "png", nullptr, nullptr);
        probe->cases.report("views-at-bounds", pass, detail + "saved " + file);
        g_object_unref(shot);
        return G_SOURCE_REMOVE;
    }
    g_object_unref(shot);
    return G_SOURCE_CONTINUE;
}

void maybe_emit(Probe& probe) {
    if (probe.pinged || probe.listening < 2 || !probe.ext_done) return;
    probe.pinged = true;
    const Status emitted = probe.app->emit("ping", R"({"n":7})");
    if (!emitted.ok()) probe.cases.report("event-reaches-app", false, emitted.error());
    // The outside page reports only a wrong delivery; silence for a while is the pass.
    g_timeout_add(
        1500,
        [](gpointer data) -> gboolean {
            static_cast<Probe*>(data)->cases.report("event-not-to-outside", true, "no delivery to ext3");
            return G_SOURCE_REMOVE;
        },
        &probe);
}

// A file dragged from another window onto the workspace view with real pointer events (xdotool):
// the window must see enter (with the path), over and drop at the pointer's place in the view,
// and the view must stay on its page.
void drag_data_get(GtkWidget*, GdkDragContext*, GtkSelectionData* selection, guint, guint, gpointer uri) {
    gchar* uris[] = {static_cast<gchar*>(uri), nullptr};
    gtk_selection_data_set_uris(selection, uris);
}

void start_drag_test(Probe& probe) {
    if (probe.drag_started) return;
    probe.drag_started = true;
    gchar* uri = g_filename_to_uri(probe.dropped_file.c_str(), nullptr, nullptr);
    GtkWidget* source = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(source), "drag source");
    gtk_window_set_default_size(GTK_WINDOW(source), 150, 150);
    gtk_window_move(GTK_WINDOW(source), 1100, 600);
    GtkWidget* box = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(source), box);
    GtkTargetEntry target{const_cast<gchar*>("text/uri-list"), 0, 0};
    gtk_drag_source_set(box, GDK_BUTTON1_MASK, &target, 1, GDK_ACTION_COPY);
    g_signal_connect_data(
        box, "drag-data-get", G_CALLBACK(drag_data_get), uri, [](gpointer data, GClosure*) { g_free(data); },
        GConnectFlags(0));
    gtk_widget_show_all(source);
    g_timeout_add(
        700,
        [](gpointer) -> gboolean {
            // Several small moves inside the view: the first ones may go by while the drag
            // protocol is still being set up on a loaded machine, the later ones give "over".
            const char* argv[] = {
                "xdotool",   "mousemove", "1175",      "675",     "mousedown", "1",         "sleep",
                "0.2",       "mousemove", "1160",      "660",     "sleep",     "0.2",       "mousemove",
                "700",       "400",       "sleep",     "0.3",     "mousemove", "300",       "300",
                "sleep",     "0.3",       "mousemove", "306",     "306",       "sleep",     "0.3",
                "mousemove", "310",       "310",       "sleep",   "0.3",       "mousemove", "312",
                "312",       "sleep",     "0.4",       "mouseup", "1",         nullptr};
            GError* error = nullptr;
            if (!g_spawn_async(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr,
                               nullptr, nullptr, &error)) {
                std::fprintf(stderr, "probe: xdotool: %s\n", error ? error->message : "?");
                g_clear_error(&error);
            }
            return G_SOURCE_REMOVE;
        },
        nullptr);
}

// An image put on the clipboard from a worker thread, read back through GTK.
void start_clipboard_test(Probe& probe) {
    probe.app->runtime().spawn([&probe] {
        const RgbaImage image{2, 1, {255, 0, 0, 255, 0, 0, 255, 255}};
        const Status put = probe.app->set_clipboard_image(image);
        (void)probe.app->run_on_ui([&probe, put] {
            if (!put.ok()) return probe.cases.report("clipboard-image", false, put.error());
            GdkPixbuf* got = gtk_clipboard_wait_for_image(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
            const auto left = got ? pixel(got, 0, 0) : std::nullopt;
            const auto right = got ? pixel(got, 1, 0) : std::nullopt;
            const bool pass = got && gdk_pixbuf_get_width(got) == 2 && gdk_pixbuf_get_height(got) == 1 &&
                              near(left, {255, 0, 0}) && near(right, {0, 0, 255});
            probe.cases.report("clipboard-image", pass, describe(left) + " " + describe(right));
            if (got) g_object_unref(got);
        });
    });
}

int inspector_windows() {
    GList* all = gtk_window_list_toplevels();
    int n = 0;
    for (GList* l = all; l; l = l->next) {
        const char* title = gtk_window_get_title(GTK_WINDOW(l->data));
        if (gtk_widget_get_visible(GTK_WIDGET(l->data)) && title && g_str_has_prefix(title, "Web Inspector"))
            ++n;
    }
    g_list_free(all);
    return n;
}

// The inspector of the tab strip opens in a window of its own and closes again.
void start_inspector_test(Probe& probe) {
    const auto view = probe.app->webview("tabbar");
    const Status opened = view ? view->open_inspector() : Status(Err("no tab strip"));
    if (!opened.ok()) return probe.cases.report("inspector-opens-and-closes", false, opened.error());
    g_timeout_add(
        250,
        [](gpointer data) -> gboolean {
            auto* p = static_cast<Probe*>(data);
            // Polled: a loaded machine can take long to show the inspector's window.
            static int waited = 0;
            if (inspector_windows() == 0 && ++waited < 480) return G_SOURCE_CONTINUE;
            const auto v = p->app->webview("tabbar");
            const bool shown = inspector_windows() > 0 && v->is_inspector_open().value_or(false);
            const Status closed = v->close_inspector();
            g_timeout_add(
                250,
                [](gpointer d) -> gboolean {
                    auto* q = static_cast<Probe*>(d);
                    const auto tab = q->app->webview("tabbar");
                    const bool gone = !tab->is_inspector_open().value_or(true) && inspector_windows() == 0;
                    static int tries = 0;
                    if (!gone && ++tries < 480) return G_SOURCE_CONTINUE;
                    q->cases.report("inspector-opens-and-closes", gone,
                                    "closed; inspector windows " + std::to_string(inspector_windows()));
                    return G_SOURCE_REMOVE;
                },
                p);
            if (!shown || !closed.ok()) {
                p->cases.report("inspector-opens-and-closes", false,
                                "shown " + std::to_string(shown) + " " + (closed.ok() ? "" : closed.error()));
            }
            return G_SOURCE_REMOVE;
        },
        &probe);
}

void on_drag_event(Probe& probe, const WindowEvent& e) {
    probe.drag_events.push_back(e);
    if (e.kind != WindowEventKind::Drop) return;
    const std::vector<std::string> want{probe.dropped_file};
    bool entered = false;
    int over = 0;
    std::string detail;
    for (const auto& d : probe.drag_events) {
        static const char* names[] = {"resized", "scale", "enter", "over", "drop", "leave"};
        detail += names[static_cast<int>(d.kind)];
        if (d.position)
            detail += "@" + std::to_string(std::lround(d.position->x)) + "," +
                      std::to_string(std::lround(d.position->y));
        detail += " ";
        if (d.kind == WindowEventKind::DragEnter && d.paths == want) entered = true;
        if (d.kind == WindowEventKind::DragOver) ++over;
    }
    // The pointer ends at (312, 312) in the window; the workspace view starts at (0, 44).
    const bool placed =
        e.position && std::abs(e.position->x - 312) <= 3 && std::abs(e.position->y - 268) <= 3;
    probe.cases.report("file-drop-events", entered && over > 0 && e.paths == want && placed, detail);
    g_timeout_add(
        800,
        [](gpointer data) -> gboolean {
            auto* p = static_cast<Probe*>(data);
            const auto view = p->app->webview("app");
            const auto url = view ? view->url() : tessarka::Result<std::string>(Err("no view"));
            p->cases.report("drop-does-not-navigate",
                            url.ok() && url->starts_with("tessarka-app://localhost/"),
                            url.ok() ? *url : url.error());
            return G_SOURCE_REMOVE;
        },
        &probe);
}

int run_bridge(Probe& probe) {
    probe.cases.expect({"init-script-before-page",
                        "own-origin-location",
                        "invoke-echo",
                        "invoke-unknown",
                        "invoke-bytes",
                        "invoke-answer-from-worker",
                        "history-replace-state",
                        "own-cookie",
                        "asset-range",
                        "asset-whole",
                        "asset-outside-refused",
                        "fetch-outside-service",
                        "event-reaches-app",
                        "event-reaches-tabbar",
                        "page-emit-reaches-native",
                        "frame-has-no-page-api",
                        "foreign-frame-refused",
                        "foreign-frame-message-refused",
                        "hidden-view-runs",
                        "outside-page-refused",
                        "outside-listen-refused",
                        "asset-refused-to-outside-page",
                        "event-not-to-outside",
                        "views-at-bounds",
                        "window-resized",
                        "menu-accelerator",
                        "download-saved",
                        "blob-downloads-unique",
                        "webview-data-private",
                        "file-drop-events",
                        "drop-does-not-navigate",
                        "clipboard-image",
                        "inspector-opens-and-closes"});
    probe.remote.dir = PROBE_REMOTE_DIR;
    if (!start_remote(probe.remote)) return 2;
    probe.remote.on_report = [&probe](const json& r) {
        const std::string name = r.value("case", "?");
        if (name == "ext-done") {
            probe.ext_done = true;
            maybe_emit(probe);
            return;
        }
        probe.cases.report(name, r.value("pass", false), r.value("detail", ""));
    };

    auto options = base_options(probe, "com.corvane.search.probe");
    options.on_menu = [&probe](const std::string& id) {
        probe.cases.report("menu-accelerator", id == "probe-devtools", "menu id " + id);
    };
    gtk::GtkApp app(std::move(options));
    probe.app = &app;
    probe.views = 3;

    const std::string data = probe.data_dir.string();
    const std::filesystem::path inside = probe.data_dir / "accounts" / "a1" / "files" / "doc.txt";
    const std::filesystem::path outside = probe.data_dir / "secret.txt";
    std::filesystem::create_directories(inside.parent_path());
    std::ofstream(inside) << "0123456789abcdef";
    std::ofstream(outside) << "secret";
    probe.dropped_file = (probe.data_dir / "dropped paper.pdf").string();

    app.listen("page-hello", [&probe](const Event& e) {
        probe.cases.report("page-emit-reaches-native",
                           e.source_label == "tabbar" && e.payload == R"({"from":"tabbar"})",
                           e.source_label + " " + e.payload);
    });
    probe.cases.on_change = [&probe] {
        maybe_emit(probe);
        // The download comes last: it takes the outside view away from its page.
        if (probe.cases.done("event-not-to-outside") && probe.cases.done("views-at-bounds") &&
            !probe.cases.done("download-saved") && !probe.cases.done("window-resized")) {
            GtkWindow* win = toplevel("probe");
            if (win && !probe.expected_resize) {
                probe.expected_resize =
                    PhysicalSize{900u * static_cast<unsigned>(gtk_widget_get_scale_factor(GTK_WIDGET(win))),
                                 650u * static_cast<unsigned>(gtk_widget_get_scale_factor(GTK_WIDGET(win)))};
                gtk_window_resize(win, 900, 650);
                gtk_accel_groups_activate(G_OBJECT(win), GDK_KEY_i,
                                          static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_MOD1_MASK));
                if (const auto ext = probe.app->webview("ext3"))
                    (void)ext->eval("location.href = '/download';");
                // Two own-origin blob downloads under one suggested name, as a page export saves
                // them: the second must not overwrite the first.
                if (const auto own = probe.app->webview("app"))
                    (void)own->eval(
                        "(function () {"
                        "  function save(text) {"
                        "    var a = document.createElement('a');"
                        "    a.href = URL.createObjectURL(new Blob([text], { type: "
                        "'text/markdown;charset=utf-8' }));"
                        "    a.download = 'probe-review.md';"
                        "    document.body.appendChild(a); a.click(); a.remove();"
                        "  }"
                        "  save('review one');"
                        "  setTimeout(function () { save('review two'); }, 500);"
                        "})();");
                g_timeout_add(
                    200,
                    [](gpointer d) -> gboolean {
                        auto* p = static_cast<Probe*>(d);
                        const char* home = std::getenv("HOME");
                        const auto dir = std::filesystem::path(home ? home : "/nonexistent") / "Downloads";
                        const std::string first = read_text(dir / "probe-review.md");
                        const std::string second = read_text(dir / "probe-review (1).md");
                        if (first.empty() || second.empty()) return G_SOURCE_CONTINUE;
                        p->cases.report("blob-downloads-unique",
                                        (first == "review one" && second == "review two") ||
                                            (first == "review two" && second == "review one"),
                                        first + " | " + second);
                        return G_SOURCE_REMOVE;
                    },
                    &probe);
                start_drag_test(probe);
                start_clipboard_test(probe);
                start_inspector_test(probe);
                g_timeout_add(
                    200,
                    [](gpointer d) -> gboolean {
                        auto* p = static_cast<Probe*>(d);
                        const char* home = std::getenv("HOME");
                        const auto file = std::filesystem::path(home ? home : "/nonexistent") / "Downloads" /
                                          "probe-download.txt";
                        if (read_text(file) != "downloaded") return G_SOURCE_CONTINUE;
                        p->cases.report("download-saved", true, file.string());
                        return G_SOURCE_REMOVE;
                    },
                    &probe);
            }
        }
        if (probe.cases.all_done()) probe.finish_soon();
    };

    const int rc = app.run(
        [&](App& a) -> Status {
            auto win = a.create_window({.label = "main",
                                        .title = "probe",
                                        .size = {1000, 700},
                                        .decorations = false,
                                        .background = {0x20, 0x20, 0x20, 255}});
            if (!win.ok()) return Err(win.error());
            probe.main = *win;
            (*win)->set_event_handler([&probe](const WindowEvent& e) {
                if (e.kind != WindowEventKind::Resized && e.kind != WindowEventKind::ScaleFactorChanged)
                    on_drag_event(probe, e);
                if (e.kind == WindowEventKind::Resized && probe.expected_resize &&
                    e.size == *probe.expected_resize)
                    probe.cases.report("window-resized", true,
                                       std::to_string(e.size.width) + "x" + std::to_string(e.size.height));
            });
            TSR_TRY(a.set_menu(
                Menu{{{"View", {{MenuRole::Custom, "probe-devtools", "Developer tools", "CmdOrCtrl+Alt+I"}}},
                      {"Edit", {{MenuRole::Copy}, {MenuRole::Paste}}}}}));
            const std::string port = std::to_string(probe.remote.port);
            auto strip =
                (*win)->add_webview({.label = "tabbar", .url = "strip.html", .bounds = {{0, 0}, {1000, 44}}});
            if (!strip.ok()) return Err(strip.error());
            auto workspace = (*win)->add_webview({.label = "app",
                                                  .url = "index.html?port=" + port +
                                                         "&inside=" + asset_url(inside.string()).substr(18) +
                                                         "&outside=" + asset_url(outside.string()).substr(18),
                                                  .init_scripts = {"window.isTessarkaDesktop = true;"},
                                                  .bounds = {{0, 44}, {600, 656}}});
            if (!workspace.ok()) return Err(workspace.error());
            auto ext = (*win)->add_webview({.label = "ext3",
                                            .url = "http://127.0.0.1:" + port + "/ext.html?inside=" +
                                                   asset_url(inside.string()).substr(18),
                                            .bounds = {{600, 44}, {400, 656}}});
            if (!ext.ok()) return Err(ext.error());
            TSR_TRY((*ext)->hide());
            struct stat st {};
            const auto folder = data + "/webview";
            const bool private_dir = ::stat(folder.c_str(), &st) == 0 && (st.st_mode & 0777) == 0700;
            probe.cases.report("webview-data-private", private_dir, folder);
            g_timeout_add(500, check_screenshot, &probe);
            arm_timeout(probe, std::stoi(arg_value(probe.args, "--timeout-ms", "60000")));
            return Ok();
        },
        {});
    probe.main.reset();
    print_line({{"exit", rc}});
    return rc == 0 && probe.cases.failed() == 0 ? 0 : 1;
}

int run_storage(Probe& probe) {
    const std::string mode = arg_value(probe.args, "--mode", "read");
    const std::string token = arg_value(probe.args, "--token", "none");
    if (mode == "write") {
        probe.cases.expect({"storage-written"});
    } else {
        probe.cases.expect({"local-storage-survives-restart", "own-cookie-survives-restart"});
    }
    gtk::GtkApp app(base_options(probe, "com.corvane.search.probe"));
    probe.app = &app;
    probe.cases.on_change = [&probe] {
        if (probe.cases.all_done()) probe.finish_soon();
    };
    const int rc = app.run(
        [&](App& a) -> Status {
            auto win = a.create_window({.label = "main", .title = "probe", .size = {400, 300}});
            if (!win.ok()) return Err(win.error());
            probe.main = *win;
            auto view = (*win)->add_webview({.label = "app",
                                             .url = "storage.html?mode=" + mode + "&token=" + token,
                                             .bounds = {{0, 0}, {400, 300}}});
            if (!view.ok()) return Err(view.error());
            arm_timeout(probe, std::stoi(arg_value(probe.args, "--timeout-ms", "60000")));
            return Ok();
        },
        {});
    probe.main.reset();
    print_line({{"exit", rc}});
    return rc == 0 && probe.cases.failed() == 0 ? 0 : 1;
}

int run_instance(Probe& probe) {
    const char* arg_env = std::getenv("PROBE_EXPECT_ARG");
    const char* cwd_env = std::getenv("PROBE_EXPECT_CWD");
    const std::string expect_arg = arg_env ? arg_env : "";
    const std::string expect_cwd = cwd_env ? cwd_env : "";
    auto options = base_options(probe, "com.corvane.search.probe-instance");
    options.on_second_launch = [&probe, expect_arg, expect_cwd](const SecondLaunch& launch) {
        const bool has_arg =
            std::find(launch.args.begin(), launch.args.end(), expect_arg) != launch.args.end();
        probe.cases.report("second-launch-handed-over", has_arg && launch.working_dir == expect_cwd,
                           json{{"args", launch.args}, {"working_dir", launch.working_dir}}.dump());
        probe.finish_soon();
    };
    gtk::GtkApp app(std::move(options));
    probe.app = &app;
    bool setup_ran = false;
    const int rc = app.run(
        [&](App& a) -> Status {
            setup_ran = true;
            probe.cases.expect({"second-launch-handed-over"});
            const char* runtime = std::getenv("XDG_RUNTIME_DIR");
            const std::string socket =
                std::string(runtime ? runtime : "") + "/com.corvane.search.probe-instance.instance";
            struct stat st {};
            probe.cases.report(
                "instance-socket-private",
                ::stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && (st.st_mode & 0777) == 0600,
                socket);
            if (!expect_arg.empty()) {
                const auto links = a.deep_links();
                probe.cases.report("deep-link-at-launch", links.size() == 1 && links[0] == probe.args.back(),
                                   links.empty() ? "none" : links[0]);
            }
            auto win = a.create_window({.label = "main", .title = "probe", .size = {300, 200}});
            if (!win.ok()) return Err(win.error());
            probe.main = *win;
            auto view =
                (*win)->add_webview({.label = "app", .url = "bench.html", .bounds = {{0, 0}, {300, 200}}});
            if (!view.ok()) return Err(view.error());
            arm_timeout(probe, 60000);
            print_line({{"listening", true}});
            return Ok();
        },
        {});
    probe.main.reset();
    print_line({{"exit", rc}, {"setup_ran", setup_ran}});
    return rc == 0 && probe.cases.failed() == 0 ? 0 : 1;
}

// Marks the probe's own handler on a view, so that it can take it off again.
constexpr char kStopOnce = 0;

// The web view most recently placed in a window of this program.
WebKitWebView* last_web_view() {
    WebKitWebView* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next) {
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(w->data));
        if (!child || !GTK_IS_CONTAINER(child)) continue;
        GList* views = gtk_container_get_children(GTK_CONTAINER(child));
        for (GList* v = views; v; v = v->next)
            if (WEBKIT_IS_WEB_VIEW(v->data)) found = WEBKIT_WEB_VIEW(v->data);
        g_list_free(views);
    }
    g_list_free(windows);
    return found;
}

// A page rewrites its address with history.replaceState and then leaves: the next load's notices
// must carry the page it goes to; a handler acting on the old address would otherwise send the view
// back where it came from. A second view's first load is stopped before any page commits (as a
// web process that goes away ends it): the view still ends up showing its page.
int run_loads(Probe& probe) {
    probe.cases.expect({"load-started-address", "stopped-first-load-shows-page"});
    probe.cases.on_change = [&probe] {
        if (probe.cases.all_done()) probe.finish_soon();
    };
    auto options = base_options(probe, "com.corvane.search.probe");
    std::vector<std::string> notices;
    options.on_page_load = [&probe, &notices](const PageLoad& load) {
        const bool started = load.event == PageLoadEvent::Started;
        if (load.webview_label == "stopped") {
            if (!started && load.url.find("/bench.html?stopped=1") != std::string::npos)
                probe.cases.report("stopped-first-load-shows-page", true, load.url);
            return;
        }
        notices.push_back(std::string(started ? "started " : "finished ") + load.url);
        if (started || load.url.find("landed=1") == std::string::npos) return;
        std::string detail;
        for (const auto& n : notices) detail += n + "; ";
        const std::string& before = notices.size() >= 2 ? notices[notices.size() - 2] : notices.back();
        probe.cases.report(
            "load-started-address",
            before.rfind("started ", 0) == 0 && before.find("/bench.html?landed=1") != std::string::npos,
            detail);
    };
    gtk::GtkApp app(std::move(options));
    probe.app = &app;
    const int rc = app.run(
        [&](App& a) -> Status {
            auto win = a.create_window({.label = "main", .title = "probe", .size = {300, 200}});
            if (!win.ok()) return Err(win.error());
            probe.main = *win;
            TSR_TRY(
                (*win)->add_webview({.label = "app", .url = "leave.html", .bounds = {{0, 0}, {300, 200}}}));
            TSR_TRY((*win)->add_webview(
                {.label = "stopped", .url = "bench.html?stopped=1", .bounds = {{0, 0}, {300, 200}}}));
            WebKitWebView* stopped = last_web_view();
            if (!stopped) return Err("no web view in the window");
            // Stopped once, as soon as its load has started.
            g_signal_connect(stopped, "load-changed",
                             G_CALLBACK(+[](WebKitWebView* view, WebKitLoadEvent event, gpointer) {
                                 if (event != WEBKIT_LOAD_STARTED) return;
                                 g_signal_handlers_disconnect_matched(view, G_SIGNAL_MATCH_DATA, 0, 0,
                                                                      nullptr, nullptr,
                                                                      const_cast<char*>(&kStopOnce));
                                 webkit_web_view_stop_loading(view);
                             }),
                             const_cast<char*>(&kStopOnce));
            arm_timeout(probe, std::stoi(arg_value(probe.args, "--timeout-ms", "60000")));
            return Ok();
        },
        {});
    probe.main.reset();
    print_line({{"exit", rc}});
    return rc == 0 && probe.cases.failed() == 0 ? 0 : 1;
}

int run_replies(Probe& probe) {
    probe.cases.expect({"worker-replies-released"});
    probe.cases.on_change = [&probe] {
        if (probe.cases.all_done()) probe.finish_soon();
    };
    gtk::GtkApp app(base_options(probe, "com.corvane.search.probe-replies"));
    probe.app = &app;
    const int rc = app.run(
        [&](App& a) -> Status {
            auto win = a.create_window({.label = "main", .title = "probe", .size = {300, 200}});
            if (!win.ok()) return Err(win.error());
            probe.main = *win;
            TSR_TRY(
                (*win)->add_webview({.label = "app", .url = "replies.html", .bounds = {{0, 0}, {300, 200}}}));
            arm_timeout(probe, std::stoi(arg_value(probe.args, "--timeout-ms", "60000")));
            return Ok();
        },
        {});
    probe.main.reset();
    print_line({{"exit", rc}});
    return rc == 0 && probe.cases.failed() == 0 ? 0 : 1;
}

int run_bench(Probe& probe) {
    const bool bridge = probe.scenario == "bench-bridge";
    gtk::GtkApp app(base_options(probe, "com.corvane.search.probe-bench"));
    if (bridge) app.enable_transport_floors();
    probe.app = &app;
    probe.views = bridge ? 1 : 8;
    const int rc = app.run(
        [&](App& a) -> Status {
            if (std::getenv("PROBE_TRACE"))
                std::fprintf(stderr, "%8.1f ms set-up (%.0f ms of CPU)\n", ms_since_start(), cpu_ms());
            auto win = a.create_window(
                {.label = "main", .title = "probe", .size = {1200, 800}, .decorations = false});
            if (!win.ok()) return Err(win.error());
            probe.main = *win;
            if (bridge) {
                const std::string calls = arg_value(probe.args, "--calls", "10000");
                TSR_TRY((*win)->add_webview({.label = "app",
                                             .url = "bench.html?mode=bridge&calls=" + calls,
                                             .bounds = {{0, 0}, {1200, 800}}}));
            } else {
                // The product's start: the tab strip, the workspace and six pooled tab views.
                TSR_TRY((*win)->add_webview(
                    {.label = "tabbar", .url = "strip.html", .bounds = {{0, 0}, {1200, 44}}}));
                TSR_TRY((*win)->add_webview(
                    {.label = "app", .url = "bench.html", .bounds = {{0, 44}, {1200, 756}}}));
                for (int i = 1; i <= 6; ++i) {
                    auto ext = (*win)->add_webview({.label = "ext" + std::to_string(i),
                                                    .url = "bench.html",
                                                    .bounds = {{0, 44}, {1200, 756}}});
                    if (!ext.ok()) return Err(ext.error());
                    TSR_TRY((*ext)->hide());
                }
                g_timeout_add(
                    50,
                    [](gpointer data) -> gboolean {
                        auto* p = static_cast<Probe*>(data);
                        if (!p->all_loaded_ms) return G_SOURCE_CONTINUE;
                        print_line({{"bench", "start"}, {"all_loaded_ms", *p->all_loaded_ms}});
                        // Memory once the pages settled.
                        g_timeout_add(
                            1500,
                            [](gpointer d) -> gboolean {
                                int processes = 0;
                                const auto kb = pss_kb_of_tree(::getpid(), processes);
                                print_line({{"bench", "memory"}, {"pss_kb", kb}, {"processes", processes}});
                                static_cast<Probe*>(d)->finish_soon();
                                return G_SOURCE_REMOVE;
                            },
                            p);
                        return G_SOURCE_REMOVE;
                    },
                    &probe);
            }
            arm_timeout(probe, std::stoi(arg_value(probe.args, "--timeout-ms", "120000")));
            return Ok();
        },
        {});
    probe.main.reset();
    return rc;
}

}  // namespace

int main(int argc, char** argv) {
    Probe probe;
    probe.args.assign(argv, argv + argc);
    const char* scenario = std::getenv("PROBE_SCENARIO");
    probe.scenario = scenario ? scenario : argc > 1 ? argv[1] : "";
    const auto data = app_data_dir_from_env("com.corvane.search.probe");
    if (data.ok()) probe.data_dir = *data;
    if (probe.scenario == "bridge") return run_bridge(probe);
    if (probe.scenario == "storage") return run_storage(probe);
    if (probe.scenario == "instance") return run_instance(probe);
    if (probe.scenario == "loads") return run_loads(probe);
    if (probe.scenario == "replies") return run_replies(probe);
    if (probe.scenario == "bench-start" || probe.scenario == "bench-bridge") return run_bench(probe);
    std::fprintf(stderr,
                 "usage: %s bridge|storage|instance|loads|replies|bench-start|bench-bridge [options]\n",
                 argv[0]);
    return 2;
}
