// Shared state of the GTK backend's parts. Not for the program: it sees only gtk.h.
#pragma once

#include <gtk/gtk.h>
#include <sys/types.h>
#include <webkit2/webkit2.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/gtk/gtk.h"
#include "support/fd.h"

namespace tessarka::platform::gtk {

class NativeWindow;
class NativeWebView;

// One owned reference to a GObject, given up with g_object_unref when it goes. Move-only.
template <typename T>
class GObjectPtr {
  public:
    GObjectPtr() = default;
    // Takes over a reference the caller holds (a new object, or one it ref'd).
    explicit GObjectPtr(T* object) noexcept : object_(object) {}
    GObjectPtr(GObjectPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    GObjectPtr& operator=(GObjectPtr&& other) noexcept {
        if (this != &other) reset(std::exchange(other.object_, nullptr));
        return *this;
    }
    GObjectPtr(const GObjectPtr&) = delete;
    GObjectPtr& operator=(const GObjectPtr&) = delete;
    ~GObjectPtr() { reset(); }

    T* get() const noexcept { return object_; }
    explicit operator bool() const noexcept { return object_ != nullptr; }
    void reset(T* object = nullptr) noexcept {
        if (object_) g_object_unref(object_);
        object_ = object;
    }

  private:
    T* object_ = nullptr;
};

inline constexpr std::string_view kIpcScheme = "tessarka-ipc";
// The script message handler (with reply) that carries the page API's calls.
inline constexpr const char* kBridgeHandler = "tessarka";
// The address and message that the transports answer with a constant when transport floors are
// on (benchmarks only): what the transport itself costs, without the bridge.
inline constexpr std::string_view kFloorPath = "/floor";
inline constexpr std::string_view kFloorMessage = "floor";

// Owned by the GtkApp; windows, views and pending requests hold it weakly, so that a handle or a
// late answer that outlives the application fails cleanly instead of touching freed memory.
struct Core {
    GtkApp* app = nullptr;  // null once the application is being destroyed
    std::weak_ptr<Core> self;
    std::thread::id ui_thread;

    // Jobs for the UI thread, run by one idle source in order.
    std::mutex mutex;
    std::deque<std::function<void()>> queue;
    bool wake_scheduled = false;
    bool gone = false;     // the loop ended (or never ran and the app is going away)
    bool running = false;  // inside run(): GTK is initialised

    bool transport_floors = false;

    GMainLoop* loop = nullptr;
    GObjectPtr<WebKitWebContext> context;
    std::filesystem::path webview_data_dir;

    std::map<std::string, std::shared_ptr<NativeWindow>, std::less<>> windows;
    std::map<std::string, std::shared_ptr<NativeWebView>, std::less<>> webviews;
    std::optional<Menu> menu;

    bool on_ui() const { return std::this_thread::get_id() == ui_thread; }
    // The state of a window or web-view handle, which holds the core weakly.
    static HandleState state_of(const std::weak_ptr<Core>& core, bool closed);
    // Queues a job for the UI thread (any thread); fails once the loop is gone.
    Status post(std::function<void()> job);
    // Runs the queued jobs (UI thread).
    void drain();
    // Drops every queued job without running it (their replies answer "dropped").
    void drop_queue();
    // Marks the loop gone, so that post() fails from now on, and drops the queued jobs.
    void mark_gone();
    // At shutdown: closes every view and destroys every window, without asking for an exit.
    void close_all_windows();

    std::shared_ptr<NativeWebView> view_of(WebKitWebView* widget) const;
    // Any open view, to create the next one related to it (one shared web process).
    WebKitWebView* any_view() const;
    void close_window(const std::string& label);
};

class NativeWebView final : public WebView {
  public:
    NativeWebView(std::weak_ptr<Core> core, std::string label, std::string window_label,
                  WebKitWebView* widget);
    ~NativeWebView() override;

    const std::string& label() const override { return label_; }
    const std::string& window_label() const override { return window_label_; }

    WebKitWebView* widget() const { return closed_ ? nullptr : widget_.get(); }
    void note_inspector(bool open) { inspector_open_ = open; }
    bool closed() const { return closed_; }
    // Places the view inside its window's layout (UI thread).
    void place(GtkLayout* layout, LogicalRect bounds);
    // Disconnects every handler and forgets the widget (its window destroys it).
    void mark_closed();

    // Drag-and-drop of files from outside, reported through the window (gtk.dnd.cpp).
    struct DragState;
    struct DragStateDeleter {
        void operator()(DragState* state) const;
    };
    std::unique_ptr<DragState, DragStateDeleter> drag;

    // A load whose start is not announced yet (gtk.webview.cpp): it is announced once the view's
    // address is the page being loaded, at the commit (or at the failure before one).
    bool load_start_pending = false;

    // The view's own first load (gtk.webview.cpp): its address, whether a page has committed in
    // the view since, and how often the view was loaded again after its load or its web process
    // was lost (a load is queued for the main loop at most once at a time).
    std::string first_address;
    bool committed = false;
    // The own page shown when a load fails (WebViewOptions::failure_page); empty: the engine's.
    std::string failure_page;
    int reloads = 0;
    bool reload_queued = false;

  private:
    HandleState state() const override { return Core::state_of(core_, closed_); }
    Status do_show() override;
    Status do_hide() override;
    Status do_set_position(LogicalPosition position) override;
    Status do_set_size(LogicalSize size) override;
    Status do_eval(std::string_view script) override;
    Result<std::string> do_url() const override;
    Result<bool> do_is_inspector_open() const override { return inspector_open_; }
    Status do_open_inspector() override;
    Status do_close_inspector() override;

    std::weak_ptr<Core> core_;
    std::string label_;
    std::string window_label_;
    GObjectPtr<WebKitWebView> widget_;  // a reference of ours; the window holds the widget itself
    GtkLayout* layout_ = nullptr;
    bool closed_ = false;
    bool inspector_open_ = false;
};

class NativeWindow final : public Window {
  public:
    NativeWindow(std::weak_ptr<Core> core, const WindowOptions& options);
    ~NativeWindow() override;

    const std::string& label() const override { return label_; }
    void set_event_handler(WindowEventHandler handler) override { handler_ = std::move(handler); }

    GtkWindow* widget() const { return closed_ ? nullptr : window_; }
    const Rgba& background() const { return background_; }
    // Delivers one event to the handler (UI thread).
    void dispatch(const WindowEvent& event);
    // Installs the accelerators of `menu` (replacing earlier ones).
    void install_menu(const Menu& menu);
    // Destroys the native window and its views' widgets.
    void destroy();
    std::vector<std::string> children;

  private:
    HandleState state() const override { return Core::state_of(core_, closed_); }
    bool webview_exists(std::string_view label) const override;
    Result<PhysicalSize> do_inner_size() const override;
    Result<double> do_scale_factor() const override;
    Status do_show() override;
    Status do_unminimize() override;
    Status do_focus() override;
    Status do_minimize() override;
    Status do_maximize() override;
    Status do_unmaximize() override;
    Result<bool> do_is_maximized() const override { return maximized_; }
    Status do_start_drag() override;
    Status do_close() override;
    Result<std::shared_ptr<WebView>> do_add_webview(const WebViewOptions& options) override;

    static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer self);
    static gboolean on_window_state(GtkWidget*, GdkEventWindowState*, gpointer self);
    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
    static void on_scale_factor(GObject*, GParamSpec*, gpointer self);

    std::weak_ptr<Core> core_;
    std::string label_;
    Rgba background_;
    GtkWindow* window_ = nullptr;
    GtkLayout* layout_ = nullptr;
    GtkAccelGroup* accels_ = nullptr;
    WindowEventHandler handler_;
    PhysicalSize last_size_;
    int last_scale_ = 1;
    bool maximized_ = false;
    bool closed_ = false;
};

// ---- gtk.schemes.cpp
// Registers the own-origin, local-file and bridge schemes on the context.
void register_schemes(const std::shared_ptr<Core>& core, WebKitWebContext* context);

// ---- gtk.downloads.cpp
// Saves the context's downloads into the downloads folder under free names.
void save_downloads(Core& core, WebKitWebContext* context);

// ---- gtk.clipboard.cpp
// Puts the image on the clipboard (UI thread).
Status put_image_on_clipboard(const RgbaImage& image);

// ---- gtk.bridge.cpp
// The two keys of one view's bridge (see gtk.bridge.cpp): the own key goes only into own-origin
// top-level documents, the top key into every other top-level document.
struct BridgeKeys {
    std::string own;
    std::string top;
};
// 32 random hex digits from the kernel; empty (a key that never matches) when it has none.
std::string new_bridge_key();
// Registers the bridge's message handler on a view's content manager.
void attach_bridge(const std::shared_ptr<Core>& core, WebKitUserContentManager* content,
                   const std::string& label, const BridgeKeys& keys);

// ---- gtk.scripts.cpp
// The transport expressions handed to page_api_script: fetch() to the bridge scheme, and the
// script message carrying `key`.
std::string ipc_transport_script();
std::string message_transport_script(std::string_view key);
// The own-origin cookie store (every frame; does nothing elsewhere).
std::string own_cookie_script();

// ---- gtk.dnd.cpp
// Takes over file drags from outside on the view; other drags stay WebKit's.
void attach_file_drops(const std::shared_ptr<Core>& core, NativeWebView& view);

// ---- gtk.instance.cpp
// The single-instance guard of one identifier.
class InstanceGuard {
  public:
    enum class Outcome { Primary, HandedOver };
    // Becomes the primary instance (listening) or hands `launch` to the running one.
    static Result<Outcome> acquire(std::string_view identifier,
                                   const Result<std::filesystem::path>& app_data_dir,
                                   const SecondLaunch& launch, std::unique_ptr<InstanceGuard>& guard);
    ~InstanceGuard();
    // Starts serving second launches on the default main context; `on_launch` runs on the UI thread.
    void serve(std::function<void(SecondLaunch)> on_launch);

    const std::filesystem::path& socket_path() const { return path_; }

  private:
    InstanceGuard() = default;
    struct Client;
    static gboolean on_accept(gint fd, GIOCondition, gpointer self);
    static gboolean on_client(gint fd, GIOCondition, gpointer client);

    Fd fd_;
    std::filesystem::path path_;
    dev_t dev_ = 0;
    ino_t ino_ = 0;
    guint source_ = 0;
    std::function<void(SecondLaunch)> on_launch_;
    std::vector<Client*> clients_;
};

// ---- helpers
// A GError's message (and frees it); "unknown error" without one.
std::string take_error(GError* error);

}  // namespace tessarka::platform::gtk
