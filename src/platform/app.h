// The application: event loop, windows, menus, the command bridge, events, deep links and the
// system facilities. A backend (headless for tests, gtk for the product) derives from `App`; the
// program uses only this interface.
//
// Threads: the thread that runs the loop is the UI thread. Setup, handlers, command calls and
// window/web-view operations run there. `run_on_ui`, `emit`, `exit`, the reply of a call and the
// runtime may be used from any thread.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bridge.h"
#include "platform/clipboard.h"
#include "platform/deep_link.h"
#include "platform/events.h"
#include "platform/menu.h"
#include "platform/origin.h"
#include "platform/runtime.h"
#include "platform/thread.h"
#include "platform/webview.h"
#include "platform/window.h"
#include "support/result.h"

namespace tessarka::platform {

class App;

enum class RunEventKind { Ready, ExitRequested, Exit };

// Run events, delivered to the handler given to `run` on the UI thread: Ready once before the
// set-up hook; ExitRequested when the last window closed (no code) or `exit(code)` was called; Exit
// once when the loop ends (after an ExitRequested that nobody prevented).
class RunEvent {
  public:
    RunEvent(RunEventKind kind, std::optional<int> code) : kind_(kind), code_(code) {}
    RunEventKind kind() const { return kind_; }
    std::optional<int> exit_code() const { return code_; }
    // Keeps the loop running (ExitRequested only; ignored otherwise).
    void prevent_exit() { prevented_ = kind_ == RunEventKind::ExitRequested; }
    bool exit_prevented() const { return prevented_; }

  private:
    RunEventKind kind_;
    std::optional<int> code_;
    bool prevented_ = false;
};

using RunEventHandler = std::function<void(App&, RunEvent&)>;
// Runs once on the UI thread when the loop is ready; an error ends the program (status 101).
using SetupHook = std::function<Status(App&)>;

struct AppOptions {
    std::string identifier = "com.corvane.search.prod";  // data folder, single-instance name
    std::vector<std::string> args;                       // the command line, program path first
    std::string working_dir;
    std::vector<std::string> deep_link_schemes{"tessarka"};

    AccessCheck access_check;      // empty: every call is refused
    OwnFileResolver own_files;     // serves tessarka-app://localhost
    CommandHandler commands;       // the program's dispatcher
    PageLoadHandler on_page_load;  // every web view, started and finished
    MenuHandler on_menu;
    SecondLaunchHandler on_second_launch;
};

// The contract's checks and texts live here, once: the public operations check and then call the
// backend's hooks (the private `do_…` members and the loop hooks below), so that the backends
// cannot answer the same misuse differently.
class App {
  public:
    explicit App(AppOptions options);
    virtual ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    const AppOptions& options() const { return options_; }

    // ---- event loop
    // Single-instance check (a second process hands over and answers 0), Ready, the set-up hook,
    // then the loop until Exit; answers the exit code (101 when the set-up hook failed).
    virtual int run(SetupHook setup, RunEventHandler on_run_event) = 0;
    // On the UI thread the job runs at once, inside the call; from other threads it is queued.
    // Fails only when the loop is gone ("the event loop is gone").
    Status run_on_ui(std::function<void()> job);
    virtual bool is_ui_thread() const = 0;
    // Requests the end of the loop with `code` (queued; ExitRequested may prevent it).
    Status exit(int code);
    // The code the loop ended with (set once it ended, or when the set-up hook failed).
    std::optional<int> exit_code() const { return exit_code_; }

    // ---- windows and web views (UI thread)
    Result<std::shared_ptr<Window>> create_window(const WindowOptions& options);
    virtual std::shared_ptr<Window> window(std::string_view label) const = 0;
    virtual std::shared_ptr<WebView> webview(std::string_view label) const = 0;
    // Installs the menu's accelerators on every window, present and future.
    Status set_menu(const Menu& menu);

    // ---- events (any thread; from other threads the delivery is queued to the UI thread)
    // Emits to every native listener of `event` and to the own-origin pages listening to it.
    // `payload_json` must be JSON text.
    Status emit(std::string_view event, std::string_view payload_json);
    ListenerId listen(std::string event, EventHandler handler);
    void unlisten(ListenerId id);

    // ---- deep links (see deep_link.h)
    std::vector<std::string> deep_links() const;
    void on_deep_link(DeepLinkHandler handler);
    void hand_over_deep_link(const std::vector<std::string>& args);

    // ---- system facilities
    virtual Status open_url(std::string_view url) = 0;  // the system's default handler; never a shell
    // Any thread: from a worker the image is handed to the UI thread and the call waits for it.
    Status set_clipboard_image(const RgbaImage& image);
    virtual Result<std::filesystem::path> app_data_dir() const = 0;
    virtual Result<std::filesystem::path> downloads_dir() const = 0;
    virtual std::chrono::system_clock::time_point now() const = 0;
    virtual Result<Thread> start_thread(const ThreadOptions& options, std::function<void()> job);
    Runtime& runtime();

  protected:
    // ---- for backends
    // The start every run shares: Ready, then the set-up hook (whose failure is logged). Keeps
    // `on_run_event` for the exit events.
    Status start_run(SetupHook setup, RunEventHandler on_run_event);
    // ExitRequested, then (unless prevented) Exit and the end of the loop with `code` (0 without
    // one). Does nothing once the loop is gone.
    void request_exit(std::optional<int> code);
    void set_exit_code(int code) { exit_code_ = code; }
    // Serves one page call (UI thread): access check, built-ins, then the dispatcher.
    void handle_call(CommandCall call);
    // A new document started in the view: its page listeners are forgotten.
    void document_started(std::string_view webview_label);
    // Delivers one event into a web view's current document (the gtk backend evaluates
    // event_delivery_script; headless records it). Called only for own-origin documents.
    virtual void deliver_event(WebView& view, const std::string& event, const std::string& payload) = 0;
    // Failure injection point of the shared operations ("app.emit"); Ok in the real backend.
    virtual Status injected_failure(std::string_view operation, std::string_view label);
    // Destroys the runtime (joining its threads); derived destructors call it first.
    void stop_runtime();
    // Replaces the current deep links and notifies the on_deep_link handlers (a backend that
    // receives addresses other than through a second launch).
    void notify_deep_links(std::vector<std::string> links);
    // Sees every native emit-to-all (the headless backend records them).
    virtual void observe_emit(const std::string& /*event*/, const std::string& /*payload*/) {}
    // The runtime `runtime()` creates on first use.
    virtual std::unique_ptr<Runtime> make_runtime();

  private:
    // ---- backend hooks, called after the contract's checks
    // The loop ended (or was never to run): nothing is queued any more.
    virtual bool loop_gone() const = 0;
    // Whether windows can be made yet (the real backend needs its toolkit started by run).
    virtual bool loop_started() const { return true; }
    // Queues a job for the UI thread (any thread); "the event loop is gone" once it ended.
    virtual Status post_to_ui(std::function<void()> job) = 0;
    // Marks the loop gone, drops the queued jobs and stops the loop.
    virtual void end_loop() = 0;
    // Creates the window of a new, non-empty label.
    virtual Result<std::shared_ptr<Window>> do_create_window(const WindowOptions& options) = 0;
    // Keeps the menu (its accelerators are valid) and installs it on every window.
    virtual void do_set_menu(const Menu& menu) = 0;
    // Puts an image on the clipboard whose pixels match its non-empty size.
    virtual Status do_set_clipboard_image(const RgbaImage& image) = 0;

    Status emit_now(const std::string& event, const std::string& payload);
    void notify_native(const Event& event);
    void serve_builtin(CommandCall& call);

    AppOptions options_;

    struct NativeListener {
        std::string event;
        EventHandler handler;
    };
    mutable std::mutex listeners_mutex_;
    std::map<ListenerId, NativeListener> listeners_;
    ListenerId next_listener_ = 1;

    // Page listeners per web-view label: (event, handler id). UI thread only.
    std::map<std::string, std::vector<std::pair<std::string, std::uint64_t>>, std::less<>> page_listeners_;

    mutable std::mutex deep_links_mutex_;
    std::vector<std::string> deep_links_;
    std::vector<DeepLinkHandler> deep_link_handlers_;

    std::mutex runtime_mutex_;
    std::unique_ptr<Runtime> runtime_;

    RunEventHandler on_run_event_;
    std::optional<int> exit_code_;
};

// The error of every operation that needs the loop after it ended: "the event loop is gone".
Err event_loop_gone();

}  // namespace tessarka::platform
