// Windows. A window holds child web views; it is created and used on the UI thread only (calls
// from other threads answer an error). Handles are shared pointers: cheap to copy, and every
// operation on the handle of a closed window answers "window `label` is closed".
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "platform/webview.h"
#include "support/result.h"

namespace tessarka::platform {

struct WindowOptions {
    std::string label;
    std::string title;
    LogicalSize size{800, 600};  // inner size in logical pixels
    bool decorations = true;     // false: no system frame (the pages draw their own controls)
    Rgba background{255, 255, 255, 255};
};

enum class WindowEventKind { Resized, ScaleFactorChanged, DragEnter, DragOver, Drop, DragLeave };

// One event of a window, delivered to its handler on the UI thread.
// - Resized: `size` is the new inner size (physical pixels).
// - ScaleFactorChanged: `scale_factor` is the new factor, `size` the new inner size.
// - DragEnter / Drop: `paths` are the dragged files (UTF-8; invalid sequences as U+FFFD), `position`
//   the pointer in physical pixels relative to the top-left corner of the web view under it.
// - DragOver: `position` only. DragLeave (left or cancelled): neither.
// Dropping files never navigates a web view to them.
struct WindowEvent {
    WindowEventKind kind = WindowEventKind::Resized;
    PhysicalSize size;
    double scale_factor = 1.0;
    std::vector<std::string> paths;
    std::optional<PhysicalPosition> position;
};

using WindowEventHandler = std::function<void(const WindowEvent&)>;

class Window {
public:
    virtual ~Window() = default;

    virtual const std::string& label() const = 0;

    virtual Result<PhysicalSize> inner_size() const = 0;
    virtual Result<double> scale_factor() const = 0;

    virtual Status show() = 0;
    virtual Status unminimize() = 0;
    virtual Status focus() = 0;
    virtual Status minimize() = 0;
    virtual Status maximize() = 0;
    virtual Status unmaximize() = 0;
    virtual Result<bool> is_maximized() const = 0;
    // Starts a system move that follows the pointer until the button is released.
    virtual Status start_drag() = 0;
    // Always queued to the event loop, also on the UI thread: answers before the window closes.
    // Closing the last window requests the application's exit (see RunEvent).
    virtual Status close() = 0;

    // The one event handler of the window (a later call replaces it).
    virtual void set_event_handler(WindowEventHandler handler) = 0;

    // Adds a child web view; labels are unique across the application.
    virtual Result<std::shared_ptr<WebView>> add_webview(const WebViewOptions& options) = 0;
};

}  // namespace tessarka::platform
