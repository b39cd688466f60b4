/*
 * Runs an in-memory app's job loop and turns simulated outside events into the calls and callbacks
 * a platform would make. Jobs wait in the shared core's queue; run(), pump() and pump_until() take
 * them one by one under the core's mutex and run them with it released. The core's `gone` flag,
 * set by end_loop(), a hand-over or the destructor, ends run(). Simulated page calls enter through
 * handle_call(), and their answers land in a PendingCall, which another thread may fill. A test
 * calls start() and then pumps, or calls run(), which does both.
 */
#include "platform/headless/headless.h"

#include "platform/reply_object.h"
#include "support/json_writer.h"

namespace tessarka::platform::headless {

// ---- PendingCall

bool PendingCall::answered() const {
    std::lock_guard lock(mutex_);
    return answer_.has_value();
}

// Hands out a copy taken under the lock, so the caller can read it while another thread calls
// set().
std::optional<Answer> PendingCall::answer() const {
    std::lock_guard lock(mutex_);
    return answer_;
}

// The first answer stays: after set(A), a later set(B) is dropped silently.
void PendingCall::set(Answer answer) {
    std::lock_guard lock(mutex_);
    if (!answer_) answer_ = std::move(answer);
}

// ---- HeadlessApp

HeadlessApp::HeadlessApp(AppOptions options, HeadlessOptions headless)
    : App(std::move(options)), core_(std::make_shared<Core>()), headless_(std::move(headless)) {
    core_->ui_thread = std::this_thread::get_id();
    // Captures the bare `this` in a core that others may briefly keep alive, so the destructor has
    // to clear it.
    core_->on_last_window_closed = [this] { request_exit(std::nullopt); };
}

HeadlessApp::~HeadlessApp() {
    stop_runtime();
    // The jobs are swapped out under the lock but destroyed after it. Destroying one can run a
    // reply's sink, which calls back into the core, and a std::mutex must not be locked twice by
    // one thread.
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(core_->mutex);
        core_->gone = true;
        dropped.swap(core_->queue);
    }
    dropped.clear();  // answers the replies that queued jobs still held
    // Cleared before the maps, so that tearing down windows can't ask a half-destroyed app to
    // exit.
    core_->on_last_window_closed = nullptr;
    core_->webviews.clear();
    core_->windows.clear();
}

std::unique_ptr<Runtime> HeadlessApp::make_runtime() {
    return std::make_unique<Runtime>(2, 2);
}

// A hand-over also answers Ok, without using either callback, so callers tell it from a normal
// start by handed_over(). Setting `gone` makes exited() true at once.
Status HeadlessApp::start(SetupHook setup, RunEventHandler on_run_event) {
    if (headless_.other_instance_running) {
        handed_over_ = SecondLaunch{options().args, options().working_dir};
        set_exit_code(0);
        std::lock_guard lock(core_->mutex);
        core_->gone = true;
        return Ok();
    }
    return start_run(std::move(setup), std::move(on_run_event));
}

int HeadlessApp::run(SetupHook setup, RunEventHandler on_run_event) {
    const Status started = start(std::move(setup), std::move(on_run_event));
    if (handed_over_) return 0;
    // A failed start never enters the loop; its exit code is 101.
    if (!started.ok()) return 101;
    while (!exited()) {
        std::function<void()> job;
        {
            std::unique_lock lock(core_->mutex);
            // Sleeps until there is a job or the loop has ended. An empty queue after the wait
            // therefore means `gone`.
            core_->wake.wait(lock, [&] { return !core_->queue.empty() || core_->gone; });
            if (core_->queue.empty()) break;
            // Taken out before it runs, so that the job can post further jobs without meeting a
            // held lock.
            job = std::move(core_->queue.front());
            core_->queue.pop_front();
        }
        job();
    }
    return exit_code().value_or(0);
}

// Counts jobs queued along the way: one job that posts two more gives 3. A job that keeps posting
// itself would keep this from returning.
std::size_t HeadlessApp::pump() {
    std::size_t ran = 0;
    while (true) {
        std::function<void()> job;
        {
            std::lock_guard lock(core_->mutex);
            if (core_->queue.empty()) return ran;
            job = std::move(core_->queue.front());
            core_->queue.pop_front();
        }
        job();
        ++ran;
    }
}

bool HeadlessApp::pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    // One deadline covers all rounds, but it is looked at only while waiting; a long job is not
    // interrupted.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        std::uint64_t seen;
        {
            std::lock_guard lock(core_->mutex);
            // Read before pumping, so that nothing arriving later is missed. If `seen` is 4 and an
            // answer raises the count to 5 while done() is being evaluated, the wait below returns
            // at once and done() is asked again.
            seen = core_->notifications;
        }
        pump();
        if (done()) return true;
        std::unique_lock lock(core_->mutex);
        if (!core_->wake.wait_until(lock, deadline, [&] { return core_->notifications != seen; }))
            return done();
    }
}

bool HeadlessApp::exited() const {
    std::lock_guard lock(core_->mutex);
    return core_->gone;
}

void HeadlessApp::end_loop() {
    // Declared outside the locked block so that the dropped jobs are destroyed after the mutex is
    // released.
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(core_->mutex);
        core_->gone = true;
        dropped.swap(core_->queue);
        // Lets a waiting pump_until() notice the end too, since its wait looks at this count and
        // not at `gone`.
        ++core_->notifications;
    }
    core_->wake.notify_all();
}

Status HeadlessApp::injected_failure(std::string_view operation, std::string_view label) {
    return core_->take_failure(operation, label);
}

// ---- windows

Result<std::shared_ptr<Window>> HeadlessApp::do_create_window(const WindowOptions& options) {
    auto win = std::make_shared<HeadlessWindow>(core_, options);
    // The label must be unused: emplace leaves an existing entry in place. The map shares
    // ownership, so the window lives on when the caller drops its handle.
    core_->windows.emplace(options.label, win);
    return std::shared_ptr<Window>(win);
}

std::shared_ptr<Window> HeadlessApp::window(std::string_view label) const {
    return headless_window(label);
}

std::shared_ptr<WebView> HeadlessApp::webview(std::string_view label) const {
    return headless_webview(label);
}

// Null for an unknown label. The maps are read without the core's mutex, so lookups belong on the
// UI thread.
std::shared_ptr<HeadlessWindow> HeadlessApp::headless_window(std::string_view label) const {
    const auto it = core_->windows.find(label);
    return it == core_->windows.end() ? nullptr : it->second;
}

std::shared_ptr<HeadlessWebView> HeadlessApp::headless_webview(std::string_view label) const {
    const auto it = core_->webviews.find(label);
    return it == core_->webviews.end() ? nullptr : it->second;
}

// Labels come in the map's sorted order, not in order of creation.
std::vector<std::string> HeadlessApp::webview_labels() const {
    std::vector<std::string> labels;
    for (const auto& [label, view] : core_->webviews) labels.push_back(label);
    return labels;
}

// ---- system fakes

Status HeadlessApp::open_url(std::string_view url) {
    // The address serves as the label, so a failure can be aimed at one address. A failed open is
    // not recorded in opened_urls().
    TSR_TRY(core_->take_failure("app.open_url", url));
    opened_urls_.emplace_back(url);
    return Ok();
}

Status HeadlessApp::do_set_clipboard_image(const RgbaImage& image) {
    clipboard_.push_back(image);
    return Ok();
}

Result<std::filesystem::path> HeadlessApp::app_data_dir() const {
    // An injected failure comes before the check for a configured directory.
    TSR_TRY(core_->take_failure("app.app_data_dir", {}));
    if (headless_.app_data_dir.empty()) return Err("unknown path");
    return headless_.app_data_dir;
}

Result<std::filesystem::path> HeadlessApp::downloads_dir() const {
    TSR_TRY(core_->take_failure("app.downloads_dir", {}));
    if (headless_.downloads_dir.empty()) return Err("unknown path");
    return headless_.downloads_dir;
}

Result<Thread> HeadlessApp::start_thread(const ThreadOptions& options, std::function<void()> job) {
    TSR_TRY(core_->take_failure("app.start_thread", options.name));
    return App::start_thread(options, std::move(job));
}

void HeadlessApp::fail_next(std::string operation, std::string text, std::string label) {
    std::lock_guard lock(core_->mutex);
    // Failure's fields run operation, label, text, unlike this function's parameters. Several
    // failures can wait at once.
    core_->failures.push_back({std::move(operation), std::move(label), std::move(text)});
}

void HeadlessApp::deliver_event(WebView& view, const std::string& event, const std::string& payload) {
    // The cast is unchecked: `view` must be one of this backend's own web views.
    static_cast<HeadlessWebView&>(view).received_.emplace_back(event, payload);
}

void HeadlessApp::observe_emit(const std::string& event, const std::string& payload) {
    // Recorded first, so the observer already finds the event in emitted().
    emitted_.emplace_back(event, payload);
    if (emit_observer_) emit_observer_(event, payload);
}

// ---- simulators

void HeadlessApp::simulate_page_load(std::string_view webview_label, std::string url, PageLoadEvent event) {
    const auto view = headless_webview(webview_label);
    if (!view) return;
    // Set before any callback, so a page-load handler that asks the view for its address gets the
    // new one.
    view->url_ = url;
    if (event == PageLoadEvent::Started) document_started(webview_label);
    if (options().on_page_load)
        options().on_page_load(PageLoad{view->label(), view->window_label(), std::move(url), event});
}

void HeadlessApp::simulate_load_failure(std::string_view webview_label, const LoadFailure& failure) {
    const auto view = headless_webview(webview_label);
    if (!view) return;
    // The failing load never committed: the view keeps its document and announces only the start.
    if (options().on_page_load)
        options().on_page_load(
            PageLoad{view->label(), view->window_label(), failure.url, PageLoadEvent::Started});
    // Without a failure page the handler sees one event, the failing start. With one it sees
    // three: that start, then the page's own start and finish.
    if (view->failure_page().empty()) return;
    const auto page = load_failure_page_url(view->failure_page(), failure);
    if (!page) return;
    simulate_page_load(webview_label, *page, PageLoadEvent::Started);
    simulate_page_load(webview_label, *page, PageLoadEvent::Finished);
}

void HeadlessApp::simulate_window_event(std::string_view window_label, const WindowEvent& event) {
    const auto win = headless_window(window_label);
    if (!win) return;
    // Both kinds must carry a real size, because a scale change overwrites the inner size as well.
    // State is updated before the handler runs, so the handler reads the new values.
    if (event.kind == WindowEventKind::Resized || event.kind == WindowEventKind::ScaleFactorChanged)
        win->inner_size_ = event.size;
    if (event.kind == WindowEventKind::ScaleFactorChanged) win->scale_ = event.scale_factor;
    if (win->handler_) win->handler_(event);
}

void HeadlessApp::simulate_menu(const std::string& id) {
    if (options().on_menu) options().on_menu(id);
}

void HeadlessApp::simulate_second_launch(const SecondLaunch& launch) {
    if (options().on_second_launch) options().on_second_launch(launch);
}

void HeadlessApp::simulate_deep_link(std::vector<std::string> urls) {
    notify_deep_links(std::move(urls));
}

std::shared_ptr<PendingCall> HeadlessApp::simulate_call(SimulatedCall sim) {
    auto pending = std::make_shared<PendingCall>();
    const auto view = headless_webview(sim.label);
    CommandCall call;
    call.name = sim.command;
    call.body = std::move(sim.body);
    call.webview_label = sim.label;
    // An explicit value wins, then the view's own, then a fallback. With no view and nothing
    // given, the call comes from window "main" and the own origin.
    call.window_label = !sim.window_label.empty() ? sim.window_label : view ? view->window_label() : "main";
    call.origin = !sim.origin.empty() ? sim.origin : view ? origin_of(view->url_) : std::string(kOwnOrigin);
    call.page_url = sim.page_url;
    std::weak_ptr<Core> weak = core_;
    // The stand-in of the engine's reply object: held by the reply's sink, so that it goes when
    // the last copy of the reply goes, and released on the UI thread as the real one must be.
    auto engine_reply =
        std::make_shared<ReplyObject>(nullptr, core_->ui_thread, [weak](std::function<void()> job) {
            // The reply may outlive the app; the core is then gone and the job is refused with an
            // error.
            const auto core = weak.lock();
            return core ? core->post(std::move(job)) : Status(event_loop_gone());
        });
    call.reply = Reply(sim.command, [pending, weak, engine_reply](Answer answer) {
        // Stored before notifying: a pump_until() woken first could find no answer yet and go back
        // to sleep.
        pending->set(std::move(answer));
        if (const auto core = weak.lock()) core->notify();
    });
    handle_call(std::move(call));
    return pending;
}

std::shared_ptr<PendingCall> HeadlessApp::simulate_page_listen(std::string label, std::string event,
                                                               std::string origin) {
    // Shared by all apps in the process, so ids run 1, 2, 3 across tests. The counter is not
    // atomic; call this from one thread.
    static std::uint64_t next_handler = 1;
    JsonWriter body;
    body.begin_object().key("event").string(event);
    body.key("handler").integer(static_cast<std::int64_t>(next_handler++)).end_object();
    return simulate_call({.label = std::move(label),
                          .command = std::string(kCmdEventListen),
                          .body = CommandBody::json(std::move(body).text()),
                          .origin = std::move(origin)});
}

std::shared_ptr<PendingCall> HeadlessApp::simulate_page_emit(std::string label, std::string event,
                                                             std::string payload_json, std::string origin) {
    JsonWriter body;
    // The payload is inserted unescaped, so it must already be JSON: event `tick` with payload `5`
    // gives {"event":"tick","payload":5}, and a text payload needs its own quotes.
    body.begin_object().key("event").string(event).key("payload").raw(payload_json).end_object();
    return simulate_call({.label = std::move(label),
                          .command = std::string(kCmdEventEmit),
                          .body = CommandBody::json(std::move(body).text()),
                          .origin = std::move(origin)});
}

}  // namespace tessarka::platform::headless
