#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/gtk/gtk.internal.h"
#include "platform/guarded.h"
#include "platform/page_api.h"
#include "platform/paths.h"
#include "support/fs.h"

namespace tessarka::platform::gtk {

std::string take_error(GError* error) {
    if (!error) return "unknown error";
    std::string text = error->message ? error->message : "unknown error";
    g_error_free(error);
    return text;
}

// ---- Core

namespace {

gboolean drain_queue(gpointer data) {
    const auto core = static_cast<std::weak_ptr<Core>*>(data)->lock();
    if (!core) return G_SOURCE_REMOVE;
    core->drain();
    std::lock_guard lock(core->mutex);
    if (!core->queue.empty() && !core->gone) return G_SOURCE_CONTINUE;
    core->wake_scheduled = false;
    return G_SOURCE_REMOVE;
}

void delete_weak_core(gpointer data) {
    delete static_cast<std::weak_ptr<Core>*>(data);
}

}  // namespace

HandleState Core::state_of(const std::weak_ptr<Core>& core, bool closed) {
    const auto c = core.lock();
    return handle_state(c && c->app, c && c->on_ui(), closed);
}

Status Core::post(std::function<void()> job) {
    bool schedule = false;
    {
        std::lock_guard lock(mutex);
        if (gone) return event_loop_gone();
        queue.push_back(std::move(job));
        schedule = !wake_scheduled;
        wake_scheduled = true;
    }
    if (schedule) {
        // The queue belongs to the app's Core; reach it through a weak reference so that an idle
        // source that fires after the app is gone does nothing.
        g_idle_add_full(G_PRIORITY_DEFAULT, drain_queue, new std::weak_ptr<Core>(self), delete_weak_core);
    }
    return Ok();
}

void Core::drain() {
    std::deque<std::function<void()>> jobs;
    {
        std::lock_guard lock(mutex);
        jobs.swap(queue);
    }
    // Only the jobs present now: jobs they queue run on the next turn, after pending GTK events.
    while (!jobs.empty()) {
        auto job = std::move(jobs.front());
        jobs.pop_front();
        run_guarded("[platform] UI job", job);
    }
}

void Core::drop_queue() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(mutex);
        dropped.swap(queue);
    }
    dropped.clear();  // outside the lock: dropping a job answers the replies it held
}

void Core::mark_gone() {
    {
        std::lock_guard lock(mutex);
        gone = true;
    }
    drop_queue();
}

void Core::close_all_windows() {
    const auto closing = windows;
    for (const auto& [label, view] : webviews) view->mark_closed();
    webviews.clear();
    windows.clear();
    for (const auto& [label, win] : closing) win->destroy();
}

std::shared_ptr<NativeWebView> Core::view_of(WebKitWebView* widget) const {
    if (!widget) return nullptr;
    for (const auto& [label, view] : webviews)
        if (view->widget() == widget) return view;
    return nullptr;
}

WebKitWebView* Core::any_view() const {
    for (const auto& [label, view] : webviews)
        if (view->widget()) return view->widget();
    return nullptr;
}

void Core::close_window(const std::string& label) {
    const auto it = windows.find(label);
    if (it == windows.end()) return;
    const auto win = it->second;
    for (const auto& child : win->children) {
        if (const auto v = webviews.find(child); v != webviews.end()) {
            v->second->mark_closed();
            webviews.erase(v);
        }
    }
    windows.erase(it);
    win->destroy();
    if (windows.empty() && app) app->request_exit(std::nullopt);
}

// ---- GtkApp

namespace {

// Creates `dir` and its missing parents; `dir` itself ends up with mode 0700 (also when it
// already existed), since it holds every page's storage and cookies.
Status ensure_private_dir(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return Err(fmt::format("{}: {}", dir.string(), os_error_text(ec.value())));
    if (::chmod(dir.c_str(), 0700) != 0)
        return Err(fmt::format("{}: {}", dir.string(), os_error_text(errno)));
    return Ok();
}

std::string current_dir() {
    std::error_code ec;
    const auto cwd = std::filesystem::current_path(ec);
    return ec ? std::string() : cwd.string();
}

}  // namespace

// Without a GPU render node WebKit's DMA-BUF renderer runs GL in software (llvmpipe): on such a
// machine (a VM, a container, Xvfb) its shared-memory path starts about a second sooner and needs
// some 130 MB less. An explicit choice of the user's stands.
void prefer_software_rendering_without_gpu() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
        if (entry.path().filename().string().starts_with("renderD")) return;
    g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
    // GDK would load the GL driver (a software rasteriser here) when it opens the display, only
    // to pick visuals; nothing in this process draws with GDK's GL, and loading it is a large
    // part of the time before the first view exists.
    g_setenv("GDK_GL", "disable", FALSE);
}

GtkApp::GtkApp(AppOptions options) : App(std::move(options)), core_(std::make_shared<Core>()) {
    core_->app = this;
    core_->self = core_;
    core_->ui_thread = std::this_thread::get_id();
}

GtkApp::~GtkApp() {
    core_->mark_gone();
    // Workers may be waiting for a UI job (the clipboard); the dropped queue released them.
    stop_runtime();
    core_->drop_queue();
    core_->close_all_windows();
    core_->context.reset();
    if (core_->loop) g_main_loop_unref(core_->loop);
    core_->loop = nullptr;
    core_->app = nullptr;
}

void GtkApp::enable_transport_floors() {
    core_->transport_floors = true;
}

bool GtkApp::is_ui_thread() const {
    return core_->on_ui();
}

int GtkApp::run(SetupHook setup, RunEventHandler on_run_event) {
    if (!is_ui_thread()) {
        std::fprintf(stderr, "[platform] run called outside the UI thread\n");
        return 101;
    }
    std::unique_ptr<InstanceGuard> guard;
    const SecondLaunch launch{options().args,
                              options().working_dir.empty() ? current_dir() : options().working_dir};
    const auto instance = InstanceGuard::acquire(options().identifier, app_data_dir(), launch, guard);
    if (!instance.ok()) {
        // Without the guard the program still works; only second launches are not merged.
        std::fprintf(stderr, "[platform] single-instance guard unavailable: %s\n", instance.error().c_str());
    } else if (*instance == InstanceGuard::Outcome::HandedOver) {
        std::lock_guard lock(core_->mutex);
        core_->gone = true;
        return 0;
    }

    prefer_software_rendering_without_gpu();
    if (!gtk_init_check(nullptr, nullptr)) {
        std::fprintf(stderr, "[platform] cannot open the display\n");
        return 101;
    }

    // One web context for every view: one network process, one data folder, one cookie jar.
    GObjectPtr<WebKitWebsiteDataManager> data;
    const auto base = app_data_dir();
    Status folder = base.ok() ? ensure_private_dir(*base / "webview") : Status(Err(base.error()));
    if (folder.ok()) {
        core_->webview_data_dir = *base / "webview";
        const auto data_dir = core_->webview_data_dir / "data";
        const auto cache_dir = core_->webview_data_dir / "cache";
        folder = ensure_private_dir(data_dir);
        if (folder.ok()) folder = ensure_private_dir(cache_dir);
        if (folder.ok()) {
            data.reset(webkit_website_data_manager_new("base-data-directory", data_dir.c_str(),
                                                       "base-cache-directory", cache_dir.c_str(), nullptr));
            // Cookies stay in memory unless a file is named.
            webkit_cookie_manager_set_persistent_storage(
                webkit_website_data_manager_get_cookie_manager(data.get()),
                (data_dir / "cookies.sqlite").c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
        }
    }
    if (!data) {
        std::fprintf(stderr, "[platform] web data is not kept: %s\n", folder.error().c_str());
        data.reset(webkit_website_data_manager_new_ephemeral());
    }
    core_->context.reset(webkit_web_context_new_with_website_data_manager(data.get()));
    register_schemes(core_, core_->context.get());
    save_downloads(*core_, core_->context.get());

    core_->loop = g_main_loop_new(nullptr, FALSE);
    core_->running = true;
    if (guard) {
        guard->serve([this](SecondLaunch second) {
            if (!options().on_second_launch) return;
            // Called from a GLib source: nothing may unwind through it.
            run_guarded("[platform] second-launch handler", [&] { options().on_second_launch(second); });
        });
    }

    if (!start_run(std::move(setup), std::move(on_run_event)).ok()) {
        set_exit_code(101);
    } else if (!loop_gone()) {
        g_main_loop_run(core_->loop);
    }

    core_->mark_gone();
    core_->close_all_windows();
    core_->running = false;
    return exit_code().value_or(0);
}

bool GtkApp::loop_gone() const {
    std::lock_guard lock(core_->mutex);
    return core_->gone;
}

bool GtkApp::loop_started() const {
    return core_->running;
}

Status GtkApp::post_to_ui(std::function<void()> job) {
    return core_->post(std::move(job));
}

void GtkApp::end_loop() {
    {
        std::lock_guard lock(core_->mutex);
        core_->gone = true;
    }
    core_->drop_queue();
    if (core_->loop) g_main_loop_quit(core_->loop);
}

// ---- windows

Result<std::shared_ptr<Window>> GtkApp::do_create_window(const WindowOptions& options) {
    auto win = std::make_shared<NativeWindow>(core_, options);
    core_->windows.emplace(options.label, win);
    if (core_->menu) win->install_menu(*core_->menu);
    return std::shared_ptr<Window>(win);
}

std::shared_ptr<Window> GtkApp::window(std::string_view label) const {
    const auto it = core_->windows.find(label);
    return it == core_->windows.end() ? nullptr : it->second;
}

std::shared_ptr<WebView> GtkApp::webview(std::string_view label) const {
    const auto it = core_->webviews.find(label);
    return it == core_->webviews.end() ? nullptr : it->second;
}

void GtkApp::do_set_menu(const Menu& menu) {
    core_->menu = menu;
    for (const auto& [label, win] : core_->windows) win->install_menu(menu);
}

void GtkApp::deliver_event(WebView& view, const std::string& event, const std::string& payload) {
    WebKitWebView* widget = static_cast<NativeWebView&>(view).widget();
    if (!widget) return;
    const std::string script = event_delivery_script(event, payload);
    webkit_web_view_evaluate_javascript(widget, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
}

// ---- system facilities

Status GtkApp::open_url(std::string_view url) {
    const std::string uri(url);
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) return Err(take_error(error));
    return Ok();
}

Result<std::filesystem::path> GtkApp::app_data_dir() const {
    return app_data_dir_from_env(options().identifier);
}

Result<std::filesystem::path> GtkApp::downloads_dir() const {
    return downloads_dir_from_env();
}

std::chrono::system_clock::time_point GtkApp::now() const {
    return std::chrono::system_clock::now();
}

Result<std::unique_ptr<App>> make_gtk_app(AppOptions options) {
    return std::unique_ptr<App>(std::make_unique<GtkApp>(std::move(options)));
}

}  // namespace tessarka::platform::gtk
