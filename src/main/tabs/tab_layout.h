// Geometry of the main window: the 44-pixel tab strip "tabbar" along the top and the content
// area below it, where the workspace "app" and the pooled tab views "ext2".."ext7" lie (one of
// them shown at a time). Everything is in logical pixels (physical / scale factor) as doubles, with
// no rounding to whole pixels; the window system does that.
//
// The layout is recomputed from the window on every call, so it follows the current size and scale.
// Callers read the handles and the flag from TabsState under its lock and pass copies after
// releasing it; nothing here takes a lock.
//
//     auto layout = compute_tab_layout(*window, true);           // set-up: first bounds
//     (void)apply_tab_layout(app, window, tabbar, views, true);  // after a change: place them all
#pragma once

#include <memory>
#include <vector>

#include "main/tabs/tabs_state.h"
#include "platform/app.h"
#include "support/result.h"

namespace tessarka {

inline constexpr double kTabbarHeight = 44.0;

struct TabLayout {
    double tabbar_width = 0;
    double tabbar_height = 0;  // 44 when the strip is shown, else 0
    double content_width = 0;
    double content_height = 0;  // window height minus the strip, never below 0
    double content_y = 0;       // = tabbar_height

    platform::LogicalRect tabbar_rect() const { return {{0, 0}, {tabbar_width, tabbar_height}}; }
    platform::LogicalRect content_rect() const { return {{0, content_y}, {content_width, content_height}}; }
    bool operator==(const TabLayout&) const = default;
};

// From the window's inner size and scale factor. Answers the window's error text when either
// cannot be read, and an error when the scale factor is not a positive normal number (zero,
// negative, subnormal, infinite, NaN), instead of dividing by it.
Result<TabLayout> compute_tab_layout(const platform::Window& window, bool tabbar_visible);

// Computes the layout, then on the UI thread (at once when called there): shows the strip when
// `tabbar_visible`, else hides it; places it at (0, 0) with the strip size; places every tab view
// at the content rectangle, leaving its visibility alone. Failures of single view operations are
// ignored. Answers an error only when nothing was placed (no size or scale factor) or the job was
// not accepted by the event loop.
Status apply_tab_layout(platform::App& app, std::shared_ptr<platform::Window> window,
                        std::shared_ptr<platform::WebView> tabbar_webview,
                        std::vector<std::shared_ptr<platform::WebView>> tab_webviews, bool tabbar_visible);

// Hands the UI thread a job that hides one pooled web view (at once on the UI thread). The hide's
// own failure is dropped; the answer says only whether the job was accepted.
Status hide_pooled_webview(platform::App& app, std::shared_ptr<platform::WebView> webview);

}  // namespace tessarka
