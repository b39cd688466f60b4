// Web views: the children of a window that show pages. Used on the UI thread only; every operation
// on the handle of a destroyed web view answers "web view `label` is closed".
//
// Every document of every web view starts with the page API (page_api.h) and then the view's own
// init scripts, in the top frame only, before any script of the page.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/geometry.h"
#include "support/result.h"

namespace tessarka::platform {

struct WebViewOptions {
    std::string label;
    std::string url;  // absolute, or relative to the own origin (see own_url)
    std::vector<std::string> init_scripts;
    LogicalRect bounds;  // position and size inside the window, logical pixels
    // What the view shows where its page has not painted yet (before the first paint, and
    // wherever the page leaves transparent): the page's own background colour. Empty: the
    // window's background.
    std::optional<Rgba> background;
    // The own page shown in place of the engine's error page when a load of the view's page fails
    // (an address of the own origin, e.g. "shell/load-failed.html"; see load_failure.h). Empty:
    // the engine's own error page.
    std::string failure_page;
};

enum class PageLoadEvent { Started, Finished };

struct PageLoad {
    std::string webview_label;
    std::string window_label;
    std::string url;
    PageLoadEvent event = PageLoadEvent::Started;
};

using PageLoadHandler = std::function<void(const PageLoad&)>;

// Whether a window or web-view handle can be used now, as its backend sees it.
enum class HandleState { Usable, AppGone, OffUiThread, Closed };
HandleState handle_state(bool app_alive, bool on_ui_thread, bool closed);
// The contract's error for a handle that cannot be used: "the application is gone", "<kind>
// operation <operation> called outside the UI thread", "<kind> `<label>` is closed"; else Ok.
Status handle_error(HandleState state, std::string_view kind, const std::string& label,
                    std::string_view operation);

// What window and web-view handles share: each public operation first checks the handle (its
// backend's state, then the backend's injected failure "<prefix>.<operation>") and only then calls
// the backend's `do_…` hook, so every backend answers with the same texts.
class Handle {
  public:
    virtual ~Handle() = default;

    virtual const std::string& label() const = 0;

  protected:
    // `kind` names the handle in error texts ("web view"); `prefix` its injected failures ("webview").
    Handle(std::string_view kind, std::string_view prefix) : kind_(kind), prefix_(prefix) {}

    // The handle's error (or the backend's injected one) for `operation`, else what `run` answers.
    template <typename Run>
    auto checked(std::string_view operation, Run run) const -> decltype(run()) {
        Status usable = check(operation);
        if (!usable.ok()) return Err(std::move(usable).error());
        return run();
    }
    Status check(std::string_view operation) const;

    virtual HandleState state() const = 0;
    virtual Status injected_failure(std::string_view /*operation*/, std::string_view /*label*/) const {
        return Ok();
    }

  private:
    std::string_view kind_;
    std::string_view prefix_;
};

// A page view inside a window (see the top of this file).
class WebView : public Handle {
  public:
    virtual const std::string& window_label() const = 0;

    // Hidden views keep running (loading, timers, script evaluation).
    Status show() {
        return checked("show", [this] { return do_show(); });
    }
    Status hide() {
        return checked("hide", [this] { return do_hide(); });
    }
    Status set_position(LogicalPosition p) {
        return checked("set_position", [&] { return do_set_position(p); });
    }
    Status set_size(LogicalSize size) {
        return checked("set_size", [&] { return do_set_size(size); });
    }

    // Runs `script` in the current top-level document; the result is not reported.
    Status eval(std::string_view script) {
        return checked("eval", [&] { return do_eval(script); });
    }
    // The address of the current top-level document.
    Result<std::string> url() const {
        return checked("url", [this] { return do_url(); });
    }

    Result<bool> is_inspector_open() const {
        return checked("is_inspector_open", [this] { return do_is_inspector_open(); });
    }
    Status open_inspector() {
        return checked("open_inspector", [this] { return do_open_inspector(); });
    }
    Status close_inspector() {
        return checked("close_inspector", [this] { return do_close_inspector(); });
    }

  protected:
    WebView() : Handle("web view", "webview") {}

  private:
    virtual Status do_show() = 0;
    virtual Status do_hide() = 0;
    virtual Status do_set_position(LogicalPosition position) = 0;
    virtual Status do_set_size(LogicalSize size) = 0;
    virtual Status do_eval(std::string_view script) = 0;
    virtual Result<std::string> do_url() const = 0;
    virtual Result<bool> do_is_inspector_open() const = 0;
    virtual Status do_open_inspector() = 0;
    virtual Status do_close_inspector() = 0;
};

}  // namespace tessarka::platform
