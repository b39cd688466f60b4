// The in-memory backend for tests and the command-line harness.
//
// The UI thread is the thread that constructs the HeadlessApp. Nothing happens by itself: queued
// jobs run when the test calls `pump()` (or inside `run()`), and every outside event is a
// `simulate_*` call, which runs at once on the UI thread. Windows and web views record what is done
// to them; any operation can be made to fail once with `fail_next`.
//
//   HeadlessApp app(options, {.app_data_dir = tmp});
//   ASSERT_TRUE(app.start(setup, on_run_event).ok());
//   auto call = app.simulate_call({.label = "app", .command = "get_tabs"});
//   app.pump();
//   EXPECT_EQ(call->answer(), (Answer{true, "null"}));
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/app.h"
#include "platform/load_failure.h"

namespace tessarka::platform::headless {

class HeadlessWindow;
class HeadlessWebView;

// Shared by the app and its handles, so that a handle outliving the app fails cleanly.
struct Core {
    std::thread::id ui_thread;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> queue;
    std::uint64_t notifications = 0;
    bool gone = false;

    struct Failure {
        std::string operation, label, text;
    };
    std::vector<Failure> failures;

    std::map<std::string, std::shared_ptr<HeadlessWindow>, std::less<>> windows;
    std::map<std::string, std::shared_ptr<HeadlessWebView>, std::less<>> webviews;
    std::function<void()> on_last_window_closed;

    bool on_ui() const { return std::this_thread::get_id() == ui_thread; }
    Status take_failure(std::string_view operation, std::string_view label);
    // For the handles, which hold the core weakly.
    static HandleState state_of(const std::weak_ptr<Core>& core, bool closed);
    static Status failure_of(const std::weak_ptr<Core>& core, std::string_view operation,
                             std::string_view label);
    Status post(std::function<void()> job);
    void notify();
    void close_window(const std::string& label);
};

class HeadlessWebView final : public WebView {
  public:
    HeadlessWebView(std::weak_ptr<Core> core, const WebViewOptions& options, std::string window_label,
                    Rgba window_background);

    const std::string& label() const override { return label_; }
    const std::string& window_label() const override { return window_label_; }

    // ---- records
    const std::string& current_url() const { return url_; }
    LogicalRect bounds() const { return bounds_; }
    // The colour the view shows before its page paints.
    Rgba background() const { return background_; }
    bool visible() const { return visible_; }
    bool inspector_open() const { return inspector_open_; }
    bool closed() const { return closed_; }
    const std::vector<std::string>& init_scripts() const { return init_scripts_; }
    // The own page shown when a load fails (WebViewOptions::failure_page).
    const std::string& failure_page() const { return failure_page_; }
    const std::vector<std::string>& evaluated() const { return evaluated_; }
    // Events delivered into the page: (event, payload JSON).
    const std::vector<std::pair<std::string, std::string>>& received() const { return received_; }

  private:
    friend class HeadlessApp;
    friend struct Core;
    HandleState state() const override { return Core::state_of(core_, closed_); }
    Status injected_failure(std::string_view operation, std::string_view label) const override {
        return Core::failure_of(core_, operation, label);
    }
    Status do_show() override { return set(visible_, true); }
    Status do_hide() override { return set(visible_, false); }
    Status do_set_position(LogicalPosition position) override {
        bounds_.position = position;
        return Ok();
    }
    Status do_set_size(LogicalSize size) override {
        bounds_.size = size;
        return Ok();
    }
    Status do_eval(std::string_view script) override {
        evaluated_.emplace_back(script);
        return Ok();
    }
    Result<std::string> do_url() const override { return url_; }
    Result<bool> do_is_inspector_open() const override { return inspector_open_; }
    Status do_open_inspector() override { return set(inspector_open_, true); }
    Status do_close_inspector() override { return set(inspector_open_, false); }
    static Status set(bool& flag, bool value) {
        flag = value;
        return Ok();
    }

    std::weak_ptr<Core> core_;
    std::string label_;
    std::string window_label_;
    std::string url_;
    LogicalRect bounds_;
    Rgba background_;
    bool visible_ = true;
    bool inspector_open_ = false;
    bool closed_ = false;
    std::vector<std::string> init_scripts_;
    std::string failure_page_;
    std::vector<std::string> evaluated_;
    std::vector<std::pair<std::string, std::string>> received_;
};

class HeadlessWindow final : public Window {
  public:
    HeadlessWindow(std::weak_ptr<Core> core, WindowOptions options);

    const std::string& label() const override { return options_.label; }
    void set_event_handler(WindowEventHandler handler) override { handler_ = std::move(handler); }

    // ---- settable state (no event is sent; use HeadlessApp::simulate_window_event for that)
    void set_inner_size(PhysicalSize size) { inner_size_ = size; }
    void set_scale_factor(double scale) { scale_ = scale; }

    // ---- records
    const WindowOptions& options() const { return options_; }
    bool visible() const { return visible_; }
    bool minimized() const { return minimized_; }
    bool maximized() const { return maximized_; }
    bool focused() const { return focused_; }
    bool closed() const { return closed_; }
    int drags() const { return drags_; }
    bool has_event_handler() const { return static_cast<bool>(handler_); }
    // Successful state operations in order: "show", "unminimize", "focus", "minimize", "maximize",
    // "unmaximize", "start_drag", "close".
    const std::vector<std::string>& ops() const { return ops_; }
    std::vector<std::string> webview_labels() const { return children_; }

  private:
    friend class HeadlessApp;
    friend struct Core;
    HandleState state() const override { return Core::state_of(core_, closed_); }
    Status injected_failure(std::string_view operation, std::string_view label) const override {
        return Core::failure_of(core_, operation, label);
    }
    bool webview_exists(std::string_view label) const override;
    Result<PhysicalSize> do_inner_size() const override { return inner_size_; }
    Result<double> do_scale_factor() const override { return scale_; }
    // The state operations, recorded in ops_ in the order they succeed.
    Status do_show() override { return record("show", visible_, true); }
    Status do_unminimize() override { return record("unminimize", minimized_, false); }
    Status do_focus() override { return record("focus", focused_, true); }
    Status do_minimize() override {
        focused_ = false;
        return record("minimize", minimized_, true);
    }
    Status do_maximize() override { return record("maximize", maximized_, true); }
    Status do_unmaximize() override { return record("unmaximize", maximized_, false); }
    Result<bool> do_is_maximized() const override { return maximized_; }
    Status do_start_drag() override {
        ++drags_;
        ops_.emplace_back("start_drag");
        return Ok();
    }
    Status do_close() override;
    Result<std::shared_ptr<WebView>> do_add_webview(const WebViewOptions& options) override;
    Status record(std::string_view op, bool& flag, bool value) {
        ops_.emplace_back(op);
        flag = value;
        return Ok();
    }

    std::weak_ptr<Core> core_;
    WindowOptions options_;
    PhysicalSize inner_size_;
    double scale_ = 1.0;
    bool visible_ = true, minimized_ = false, maximized_ = false, focused_ = false, closed_ = false;
    int drags_ = 0;
    WindowEventHandler handler_;
    std::vector<std::string> ops_;
    std::vector<std::string> children_;
};

// What a simulated answer turned out to be; filled from whichever thread answered.
class PendingCall {
  public:
    bool answered() const;
    std::optional<Answer> answer() const;
    void set(Answer answer);

  private:
    mutable std::mutex mutex_;
    std::optional<Answer> answer_;
};

struct SimulatedCall {
    std::string label = "app";
    std::string command;
    CommandBody body;          // JSON "{}" unless given
    std::string origin;        // empty: the origin of the web view's current address (own when unknown)
    std::string page_url;      // optional document address
    std::string window_label;  // empty: the web view's window ("main" when there is no such view)
};

struct HeadlessOptions {
    std::filesystem::path app_data_dir;   // empty: "unknown path"
    std::filesystem::path downloads_dir;  // empty: "unknown path"
    std::chrono::system_clock::time_point now =
        std::chrono::system_clock::time_point(std::chrono::seconds(1700000000));
    bool other_instance_running = false;  // run()/start() hand over to it and answer 0
};

class HeadlessApp final : public App {
  public:
    explicit HeadlessApp(AppOptions options, HeadlessOptions headless = {});
    ~HeadlessApp() override;

    // ---- App
    int run(SetupHook setup, RunEventHandler on_run_event) override;
    bool is_ui_thread() const override { return core_->on_ui(); }
    std::shared_ptr<Window> window(std::string_view label) const override;
    std::shared_ptr<WebView> webview(std::string_view label) const override;
    Status open_url(std::string_view url) override;
    Result<std::filesystem::path> app_data_dir() const override;
    Result<std::filesystem::path> downloads_dir() const override;
    std::chrono::system_clock::time_point now() const override { return headless_.now; }
    Result<Thread> start_thread(const ThreadOptions& options, std::function<void()> job) override;

    // ---- loop control
    // What run() does before its loop: the single-instance hand-over, Ready, the set-up hook.
    Status start(SetupHook setup, RunEventHandler on_run_event = {});
    // Runs queued jobs (and those they queue) until none is left; answers how many ran.
    std::size_t pump();
    // Pumps until `done()` holds, waiting for jobs and answers from other threads; false on timeout.
    bool pump_until(const std::function<bool()>& done,
                    std::chrono::milliseconds timeout = std::chrono::seconds(5));
    bool exited() const;
    std::optional<SecondLaunch> handed_over() const { return handed_over_; }

    // ---- failure injection: the next `operation` (on `label`, when given) answers `text`.
    // Operations: "window.create", "window.inner_size", "window.scale_factor", "window.show",
    // "window.unminimize", "window.focus", "window.minimize", "window.maximize", "window.unmaximize",
    // "window.is_maximized", "window.start_drag", "window.close", "webview.add", "webview.show",
    // "webview.hide", "webview.set_position", "webview.set_size", "webview.eval", "webview.url",
    // "webview.is_inspector_open", "webview.open_inspector", "webview.close_inspector",
    // "app.run_on_ui", "app.exit", "app.emit", "app.set_menu", "app.open_url", "app.clipboard_image",
    // "app.app_data_dir", "app.downloads_dir", "app.start_thread".
    void fail_next(std::string operation, std::string text, std::string label = {});

    // ---- records
    std::shared_ptr<HeadlessWindow> headless_window(std::string_view label) const;
    std::shared_ptr<HeadlessWebView> headless_webview(std::string_view label) const;
    std::vector<std::string> webview_labels() const;
    // Native emit-to-all, in order: (event, payload JSON).
    const std::vector<std::pair<std::string, std::string>>& emitted() const { return emitted_; }
    // Called for every native emit-to-all as it happens (the harness prints them).
    void set_emit_observer(
        std::function<void(const std::string& event, const std::string& payload)> observer) {
        emit_observer_ = std::move(observer);
    }
    const std::optional<Menu>& menu() const { return menu_; }
    const std::vector<std::string>& opened_urls() const { return opened_urls_; }
    const std::vector<RgbaImage>& clipboard_images() const { return clipboard_; }

    // ---- fakes
    void set_now(std::chrono::system_clock::time_point now) { headless_.now = now; }
    void set_app_data_dir(std::filesystem::path dir) { headless_.app_data_dir = std::move(dir); }
    void set_downloads_dir(std::filesystem::path dir) { headless_.downloads_dir = std::move(dir); }

    // ---- simulators (UI thread; each runs at once)
    // Started: the view's address becomes `url` and its page listeners are forgotten (new document).
    void simulate_page_load(std::string_view webview_label, std::string url, PageLoadEvent event);
    // A load of `failure.url` that fails, as the real backend reports it: its start with the failing
    // address, then, for a view with a failure page, that page's load (started and finished).
    void simulate_load_failure(std::string_view webview_label, const LoadFailure& failure);
    // Resized / ScaleFactorChanged also set the window's inner size (and scale factor).
    void simulate_window_event(std::string_view window_label, const WindowEvent& event);
    void simulate_menu(const std::string& id);
    void simulate_second_launch(const SecondLaunch& launch);
    // A later deep-link delivery (the open-url notification).
    void simulate_deep_link(std::vector<std::string> urls);
    // A page's call, through the same access check and built-ins as the real bridge.
    std::shared_ptr<PendingCall> simulate_call(SimulatedCall call);
    std::shared_ptr<PendingCall> simulate_page_listen(std::string label, std::string event,
                                                      std::string origin = {});
    std::shared_ptr<PendingCall> simulate_page_emit(std::string label, std::string event,
                                                    std::string payload_json, std::string origin = {});

  protected:
    void deliver_event(WebView& view, const std::string& event, const std::string& payload) override;
    Status injected_failure(std::string_view operation, std::string_view label) override;
    void observe_emit(const std::string& event, const std::string& payload) override;
    std::unique_ptr<Runtime> make_runtime() override;

  private:
    bool loop_gone() const override { return exited(); }
    Status post_to_ui(std::function<void()> job) override { return core_->post(std::move(job)); }
    void end_loop() override;
    Result<std::shared_ptr<Window>> do_create_window(const WindowOptions& options) override;
    void do_set_menu(const Menu& menu) override { menu_ = menu; }
    Status do_set_clipboard_image(const RgbaImage& image) override;

    std::shared_ptr<Core> core_;
    HeadlessOptions headless_;
    std::optional<SecondLaunch> handed_over_;
    std::vector<std::pair<std::string, std::string>> emitted_;
    std::function<void(const std::string&, const std::string&)> emit_observer_;
    std::optional<Menu> menu_;
    std::vector<std::string> opened_urls_;
    std::vector<RgbaImage> clipboard_;
};

}  // namespace tessarka::platform::headless
