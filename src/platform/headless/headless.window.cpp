/*
 * Simulates windows and web views in memory: both live in maps of a shared Core, keyed by label.
 * Windows and views hold Core only weakly, so code that needs it locks the pointer first. Closing
 * a window queues a job, and Core::close_window does the removal when that job runs. The mutex
 * guards the queue, the notification count and the list of prepared failures.
 */
#include "platform/headless/headless.h"

#include <algorithm>
#include <cmath>

namespace tessarka::platform::headless {

// ---- Core

Status Core::take_failure(std::string_view operation, std::string_view label) {
    std::lock_guard lock(mutex);
    // An entry with an empty label matches every label. The first match in list order is used up,
    // so two equal entries fail two calls and the third succeeds.
    const auto it = std::find_if(failures.begin(), failures.end(), [&](const Failure& f) {
        return f.operation == operation && (f.label.empty() || f.label == label);
    });
    if (it == failures.end()) return Ok();
    std::string text = std::move(it->text);
    failures.erase(it);
    return Err(std::move(text));
}

HandleState Core::state_of(const std::weak_ptr<Core>& core, bool closed) {
    // Holding the locked pointer keeps Core alive between the null test and on_ui().
    const auto c = core.lock();
    return handle_state(c != nullptr, c && c->on_ui(), closed);
}

Status Core::failure_of(const std::weak_ptr<Core>& core, std::string_view operation, std::string_view label) {
    const auto c = core.lock();
    return c ? c->take_failure(operation, label) : Ok();
}

Status Core::post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex);
        // Tested under the same lock as the push, so no other holder of the mutex can change it in
        // between.
        if (gone) return event_loop_gone();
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
    // The copy keeps the window alive after its map entry is erased, through the callback below.
    const auto win = it->second;
    win->closed_ = true;
    for (const auto& child : win->children_) {
        if (const auto v = webviews.find(child); v != webviews.end()) {
            // Set before the erase: whoever still holds the view then finds it closed.
            v->second->closed_ = true;
            webviews.erase(v);
        }
    }
    windows.erase(it);
    // Runs after the erase, so the map is already empty for the callback. Closing an unknown label
    // returned earlier and cannot trigger it again.
    if (windows.empty() && on_last_window_closed) on_last_window_closed();
}

// ---- HeadlessWebView

HeadlessWebView::HeadlessWebView(std::weak_ptr<Core> core, const WebViewOptions& options,
                                 std::string window_label, Rgba window_background)
    : core_(std::move(core)),
      label_(options.label),
      window_label_(std::move(window_label)),
      url_(own_url(options.url)),
      bounds_(options.bounds),
      background_(options.background.value_or(window_background)),
      init_scripts_(options.init_scripts),
      failure_page_(options.failure_page) {}

// ---- HeadlessWindow

HeadlessWindow::HeadlessWindow(std::weak_ptr<Core> core, WindowOptions options)
    : core_(std::move(core)), options_(std::move(options)) {
    // Negative sizes become 0 first, since a rounded -1 would wrap to 4294967295 as an unsigned
    // value. 800.5 rounds to 801.
    inner_size_ = PhysicalSize{static_cast<std::uint32_t>(std::lround(std::max(0.0, options_.size.width))),
                               static_cast<std::uint32_t>(std::lround(std::max(0.0, options_.size.height)))};
}

bool HeadlessWindow::webview_exists(std::string_view label) const {
    const auto core = core_.lock();
    return core && core->webviews.contains(label);
}

Status HeadlessWindow::do_close() {
    ops_.emplace_back("close");
    const auto core = core_.lock();
    std::weak_ptr<Core> weak = core;
    const std::string label = options_.label;
    // The job owns a copy of the label and only a weak pointer: a strong one in Core's own queue
    // would keep Core alive through itself.
    return core->post([weak, label] {
        if (const auto c = weak.lock()) c->close_window(label);
    });
}

Result<std::shared_ptr<WebView>> HeadlessWindow::do_add_webview(const WebViewOptions& options) {
    const auto core = core_.lock();
    auto view = std::make_shared<HeadlessWebView>(core_, options, options_.label, options_.background);
    core->webviews.emplace(options.label, view);
    // close_window finds the window's views through this list of labels.
    children_.push_back(options.label);
    return std::shared_ptr<WebView>(view);
}

}  // namespace tessarka::platform::headless
