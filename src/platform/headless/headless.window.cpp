#include <algorithm>
#include <cmath>

#include "platform/headless/headless.h"

namespace tessarka::platform::headless {

// ---- Core

Status Core::take_failure(std::string_view operation, std::string_view label) {
    std::lock_guard lock(mutex);
    const auto it = std::find_if(failures.begin(), failures.end(), [&](const Failure& f) {
        return f.operation == operation && (f.label.empty() || f.label == label);
    });
    if (it == failures.end()) return Ok();
    std::string text = std::move(it->text);
    failures.erase(it);
    return Err(std::move(text));
}

Status Core::post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex);
        if (gone) return Err("the event loop is gone");
        queue.push_back(std::move(job));
        ++notifications;
    }
    wake.notify_all();
    return Ok();
}

void Core::notify() {
    {
        std::lock_guard lock(mutex);
        ++notifications;
    }
    wake.notify_all();
}

void Core::close_window(const std::string& label) {
    const auto it = windows.find(label);
    if (it == windows.end()) return;
    const auto win = it->second;
    win->closed_ = true;
    for (const auto& child : win->children_) {
        if (const auto v = webviews.find(child); v != webviews.end()) {
            v->second->closed_ = true;
            webviews.erase(v);
        }
    }
    windows.erase(it);
    if (windows.empty() && on_last_window_closed) on_last_window_closed();
}

// ---- HeadlessWebView

HeadlessWebView::HeadlessWebView(std::weak_ptr<Core> core, const WebViewOptions& options, std::string window_label)
    : core_(std::move(core)),
      label_(options.label),
      window_label_(std::move(window_label)),
      url_(own_url(options.url)),
      bounds_(options.bounds),
      init_scripts_(options.init_scripts) {}

Status HeadlessWebView::op(std::string_view name) const {
    const auto core = core_.lock();
    if (!core) return Err("the application is gone");
    if (!core->on_ui()) return Err("web view operation " + std::string(name) + " called outside the UI thread");
    if (closed_) return Err("web view `" + label_ + "` is closed");
    return core->take_failure("webview." + std::string(name), label_);
}

Status HeadlessWebView::show() {
    TSR_TRY(op("show"));
    visible_ = true;
    return Ok();
}

Status HeadlessWebView::hide() {
    TSR_TRY(op("hide"));
    visible_ = false;
    return Ok();
}

Status HeadlessWebView::set_position(LogicalPosition position) {
    TSR_TRY(op("set_position"));
    bounds_.position = position;
    return Ok();
}

Status HeadlessWebView::set_size(LogicalSize size) {
    TSR_TRY(op("set_size"));
    bounds_.size = size;
    return Ok();
}

Status HeadlessWebView::eval(std::string_view script) {
    TSR_TRY(op("eval"));
    evaluated_.emplace_back(script);
    return Ok();
}

Result<std::string> HeadlessWebView::url() const {
    TSR_TRY(op("url"));
    return url_;
}

Result<bool> HeadlessWebView::is_inspector_open() const {
    TSR_TRY(op("is_inspector_open"));
    return inspector_open_;
}

Status HeadlessWebView::open_inspector() {
    TSR_TRY(op("open_inspector"));
    inspector_open_ = true;
    return Ok();
}

Status HeadlessWebView::close_inspector() {
    TSR_TRY(op("close_inspector"));
    inspector_open_ = false;
    return Ok();
}

// ---- HeadlessWindow

HeadlessWindow::HeadlessWindow(std::weak_ptr<Core> core, WindowOptions options)
    : core_(std::move(core)), options_(std::move(options)) {
    inner_size_ = PhysicalSize{static_cast<std::uint32_t>(std::lround(std::max(0.0, options_.size.width))),
                               static_cast<std::uint32_t>(std::lround(std::max(0.0, options_.size.height)))};
}

Status HeadlessWindow::op(std::string_view name) const {
    const auto core = core_.lock();
    if (!core) return Err("the application is gone");
    if (!core->on_ui()) return Err("window operation " + std::string(name) + " called outside the UI thread");
    if (closed_) return Err("window `" + options_.label + "` is closed");
    return core->take_failure("window." + std::string(name), options_.label);
}

Status HeadlessWindow::record(std::string_view name) {
    TSR_TRY(op(name));
    ops_.emplace_back(name);
    return Ok();
}

Result<PhysicalSize> HeadlessWindow::inner_size() const {
    TSR_TRY(op("inner_size"));
    return inner_size_;
}

Result<double> HeadlessWindow::scale_factor() const {
    TSR_TRY(op("scale_factor"));
    return scale_;
}

Status HeadlessWindow::show() {
    TSR_TRY(record("show"));
    visible_ = true;
    return Ok();
}

Status HeadlessWindow::unminimize() {
    TSR_TRY(record("unminimize"));
    minimized_ = false;
    return Ok();
}

Status HeadlessWindow::focus() {
    TSR_TRY(record("focus"));
    focused_ = true;
    return Ok();
}

Status HeadlessWindow::minimize() {
    TSR_TRY(record("minimize"));
    minimized_ = true;
    focused_ = false;
    return Ok();
}

Status HeadlessWindow::maximize() {
    TSR_TRY(record("maximize"));
    maximized_ = true;
    return Ok();
}

Status HeadlessWindow::unmaximize() {
    TSR_TRY(record("unmaximize"));
    maximized_ = false;
    return Ok();
}

Result<bool> HeadlessWindow::is_maximized() const {
    TSR_TRY(op("is_maximized"));
    return maximized_;
}

Status HeadlessWindow::start_drag() {
    TSR_TRY(record("start_drag"));
    ++drags_;
    return Ok();
}

Status HeadlessWindow::close() {
    TSR_TRY(record("close"));
    const auto core = core_.lock();
    std::weak_ptr<Core> weak = core;
    const std::string label = options_.label;
    return core->post([weak, label] {
        if (const auto c = weak.lock()) c->close_window(label);
    });
}

Result<std::shared_ptr<WebView>> HeadlessWindow::add_webview(const WebViewOptions& options) {
    const auto core = core_.lock();
    if (!core) return Err("the application is gone");
    if (!core->on_ui()) return Err("web view operation add called outside the UI thread");
    if (closed_) return Err("window `" + options_.label + "` is closed");
    TSR_TRY(core->take_failure("webview.add", options.label));
    if (options.label.empty()) return Err("a web view needs a label");
    if (core->webviews.contains(options.label))
        return Err("a web view labelled `" + options.label + "` already exists");
    auto view = std::make_shared<HeadlessWebView>(core_, options, options_.label);
    core->webviews.emplace(options.label, view);
    children_.push_back(options.label);
    return std::shared_ptr<WebView>(view);
}

}  // namespace tessarka::platform::headless
