/*
 * Turns the window's physical size into the bounds of the tab strip and the tab views and has the
 * UI thread apply them. The numbers are computed on the calling thread first, so a failed reading
 * returns before any job is handed over. The job then carries the finished rectangles and its own
 * handles, and reads no shared tab state when it runs.
 */
#include "main/tabs/tab_layout.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdio>

namespace tessarka {
namespace {

std::string scale_text(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", s);
    return buf;
}

// The job that apply_tab_layout hands to the UI thread; it owns its handles.
struct PlaceTabViews {
    std::shared_ptr<platform::WebView> tabbar;
    std::vector<std::shared_ptr<platform::WebView>> views;
    platform::LogicalRect tabbar_rect;
    platform::LogicalRect content_rect;
    bool tabbar_visible = false;

    void operator()() const {
        if (tabbar) {
            (void)(tabbar_visible ? tabbar->show() : tabbar->hide());
            (void)tabbar->set_position(tabbar_rect.position);
            (void)tabbar->set_size(tabbar_rect.size);
        }
        for (const auto& view : views) {
            if (!view) continue;
            (void)view->set_position(content_rect.position);
            (void)view->set_size(content_rect.size);
        }
    }
};

}  // namespace

Result<TabLayout> compute_tab_layout(const platform::Window& window, bool tabbar_visible) {
    const auto size = window.inner_size();
    if (!size.ok()) return Err(size.error());
    const auto scale = window.scale_factor();
    if (!scale.ok()) return Err(scale.error());
    const double s = *scale;
    // `isnormal` rules out zero, subnormal, infinite and NaN but accepts negative numbers, hence
    // the second test.
    if (!std::isnormal(s) || s < 0) {
        return Err(
            fmt::format("window `{}` reported an unusable scale factor {}", window.label(), scale_text(s)));
    }
    const double w = static_cast<double>(size->width) / s;
    const double h = static_cast<double>(size->height) / s;
    const double strip = tabbar_visible ? kTabbarHeight : 0.0;
    // At 1920 x 1200 and scale 1.5 the window is 1280 x 800, so with the strip shown the content
    // is 756 high at y 44; a window 30 high gives 0, not -14.
    const double content = h - strip > 0 ? h - strip : 0.0;
    return TabLayout{w, strip, w, content, strip};
}

Status apply_tab_layout(platform::App& app, std::shared_ptr<platform::Window> window,
                        std::shared_ptr<platform::WebView> tabbar_webview,
                        std::vector<std::shared_ptr<platform::WebView>> tab_webviews, bool tabbar_visible) {
    if (!window) return Err("main window not available");
    auto layout = compute_tab_layout(*window, tabbar_visible);
    if (!layout.ok()) return Err(std::move(layout).error());
    PlaceTabViews job{std::move(tabbar_webview), std::move(tab_webviews), layout->tabbar_rect(),
                      layout->content_rect(), tabbar_visible};
    return app.run_on_ui(std::move(job));
}

Status hide_pooled_webview(platform::App& app, std::shared_ptr<platform::WebView> webview) {
    // The lambda shares ownership of the view, so the handle stays valid even if the job runs
    // after the caller has returned.
    return app.run_on_ui([view = std::move(webview)] {
        if (view) (void)view->hide();
    });
}

}  // namespace tessarka
