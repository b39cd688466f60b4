// The real backend: GTK 3 windows holding WebKitGTK web views.
//
// One undecorated (or decorated) GtkWindow per window, with a GtkLayout inside and one
// WebKitWebView per web-view label placed by move + size request in logical pixels. (A layout,
// unlike a GtkFixed, does not ask for its children's extent, so the window can always shrink
// and the program lays the views out again on the Resized event.) All views
// share one WebKitWebContext (and, where WebKit allows, one web process) and one persistent web
// data folder, `<app data>/webview` (mode 0700).
//
// What reaches the pages:
//  - tessarka-app://localhost/...  the embedded files (AppOptions::own_files), a secure,
//    CORS-enabled scheme, so storage, history and fetch work as on a web origin. WebKit never
//    gives `document.cookie` to a non-HTTP document, so own-origin documents get a small cookie
//    store of their own, kept in the origin's localStorage (gtk.scripts.cpp).
//  - asset://localhost/<path>      local files below the accounts' files folders (asset.h), for
//    own-origin documents only, with byte ranges.
//  - the command bridge: calls with a JSON body are script messages to a handler with reply
//    (gtk.bridge.cpp); the caller is known by per-view keys that the engine injects only into
//    top-level documents (the own key only into own-origin ones) together with the view's
//    current address. Calls with a raw body POST to tessarka-ipc://localhost/bytes/<name> with
//    fetch(); that handler takes the calling document's origin from the request's Origin header
//    (which a page cannot forge) together with the view's current address.
//
// Threads: the thread that constructs the GtkApp is the UI thread; `run` must be called there.
#pragma once

#include <memory>

#include "platform/app.h"
#include "support/result.h"

namespace tessarka::platform::gtk {

struct Core;

class GtkApp final : public App {
  public:
    explicit GtkApp(AppOptions options);
    ~GtkApp() override;

    int run(SetupHook setup, RunEventHandler on_run_event) override;
    bool is_ui_thread() const override;

    std::shared_ptr<Window> window(std::string_view label) const override;
    std::shared_ptr<WebView> webview(std::string_view label) const override;

    Status open_url(std::string_view url) override;
    Result<std::filesystem::path> app_data_dir() const override;
    Result<std::filesystem::path> downloads_dir() const override;
    std::chrono::system_clock::time_point now() const override;

    // For benchmarks: the bridge's transports answer their floor address and message with a
    // constant, so that a page can time the transports without the bridge. Call before run().
    void enable_transport_floors();

    // ---- for the backend's own parts (gtk.*.cpp)
    void serve_call(CommandCall call) { handle_call(std::move(call)); }
    void new_document(std::string_view webview_label) { document_started(webview_label); }
    using App::request_exit;

  protected:
    void deliver_event(WebView& view, const std::string& event, const std::string& payload) override;

  private:
    bool loop_gone() const override;
    bool loop_started() const override;
    Status post_to_ui(std::function<void()> job) override;
    void end_loop() override;
    Result<std::shared_ptr<Window>> do_create_window(const WindowOptions& options) override;
    void do_set_menu(const Menu& menu) override;
    Status do_set_clipboard_image(const RgbaImage& image) override;

    std::shared_ptr<Core> core_;
};

// The product's backend. Building the application cannot fail here: GTK and WebKit are set up
// when `run` starts, which answers 101 when there is no display.
Result<std::unique_ptr<App>> make_gtk_app(AppOptions options);

// The engine's renderer for this machine, chosen before GTK opens the display: without a GPU
// render node, WebKit's shared-memory path and no GL in GDK (see gtk.app.cpp). `run` calls it; a
// program that drives WebKit without the backend (the start-up floor bench) calls it too, so that
// both start the engine alike.
void prefer_software_rendering_without_gpu();

}  // namespace tessarka::platform::gtk
