// Web views: the children of a window that show pages. Used on the UI thread only; every operation
// on the handle of a destroyed web view answers "web view `label` is closed".
//
// Every document of every web view starts with the page API (page_api.h) and then the view's own
// init scripts, in the top frame only, before any script of the page.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "support/result.h"

namespace tessarka::platform {

struct WebViewOptions {
    std::string label;
    std::string url;  // absolute, or relative to the own origin (see own_url)
    std::vector<std::string> init_scripts;
    LogicalRect bounds;  // position and size inside the window, logical pixels
};

enum class PageLoadEvent { Started, Finished };

struct PageLoad {
    std::string webview_label;
    std::string window_label;
    std::string url;
    PageLoadEvent event = PageLoadEvent::Started;
};

using PageLoadHandler = std::function<void(const PageLoad&)>;

class WebView {
public:
    virtual ~WebView() = default;

    virtual const std::string& label() const = 0;
    virtual const std::string& window_label() const = 0;

    // Hidden views keep running (loading, timers, script evaluation).
    virtual Status show() = 0;
    virtual Status hide() = 0;
    virtual Status set_position(LogicalPosition position) = 0;
    virtual Status set_size(LogicalSize size) = 0;

    // Runs `script` in the current top-level document; the result is not reported.
    virtual Status eval(std::string_view script) = 0;
    // The address of the current top-level document.
    virtual Result<std::string> url() const = 0;

    virtual Result<bool> is_inspector_open() const = 0;
    virtual Status open_inspector() = 0;
    virtual Status close_inspector() = 0;
};

}  // namespace tessarka::platform
