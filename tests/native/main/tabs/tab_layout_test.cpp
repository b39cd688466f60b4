// Tab strip and content geometry, and placing the views.
#include "main/tabs/tab_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/headless/headless.h"
#include "tests/native/main/shell_test_util.h"

namespace tessarka {
namespace {

using platform::LogicalRect;
using platform::PhysicalSize;
using platform::headless::HeadlessApp;

// A headless app whose window `main` is 1280 by 800 and holds four web views. The tests look views
// up by label and read back the bounds and visibility that the headless platform recorded, so no
// real window is needed.
struct Views {
    HeadlessApp app{platform::AppOptions{}};
    std::shared_ptr<platform::headless::HeadlessWindow> window;

    Views() {
        (void)app.create_window({.label = "main", .size = {1280, 800}});
        window = app.headless_window("main");
        for (const char* label : {"tabbar", "app", "ext2", "ext3"})
            (void)window->add_webview({.label = label});
    }
    std::shared_ptr<platform::WebView> view(const char* label) { return app.webview(label); }
    LogicalRect bounds(const char* label) { return app.headless_webview(label)->bounds(); }
    bool visible(const char* label) { return app.headless_webview(label)->visible(); }
};

TEST(TabLayout, ComputedFromInnerSizeAndScale) {
    struct Case {
        PhysicalSize size;
        double scale;
        bool shown;
        TabLayout expected;
    };
    // Sizes are divided by the scale first, then the strip takes 44 logical pixels at any scale:
    // 2560x1600 at 2.0 is 1280x800, which leaves 800 - 44 = 756 for the content. A window lower
    // than the strip gives the content height 0, not 40 - 44 = -4. With the strip not shown, its
    // height and the content's top are both 0 and the content gets the full 800.
    const Case cases[] = {
        {{1280, 800}, 1.0, true, {1280, 44, 1280, 756, 44}},
        {{2560, 1600}, 2.0, true, {1280, 44, 1280, 756, 44}},
        {{1920, 1200}, 1.5, true, {1280, 44, 1280, 756, 44}},
        {{1000, 701}, 1.25, true, {800, 44, 800, 701 / 1.25 - 44, 44}},  // 516.8, no whole-pixel step
        {{0, 0}, 1.0, true, {0, 44, 0, 0, 44}},
        {{1280, 40}, 1.0, true, {1280, 44, 1280, 0, 44}},
        {{1280, 44}, 1.0, true, {1280, 44, 1280, 0, 44}},
        {{1280, 800}, 1.0, false, {1280, 0, 1280, 800, 0}},
    };
    Views v;
    // One window serves all the cases, so both size and scale are set in every round; otherwise a
    // case would inherit the scale of the one before.
    for (const auto& c : cases) {
        v.window->set_inner_size(c.size);
        v.window->set_scale_factor(c.scale);
        const auto layout = compute_tab_layout(*v.window, c.shown);
        ASSERT_TRUE(layout.ok()) << layout.error();
        EXPECT_EQ(*layout, c.expected) << c.size.width << "x" << c.size.height << " @" << c.scale;
    }
}

TEST(TabLayout, UnreadableWindowOrUnusableScaleAnswersAnError) {
    Views v;
    v.app.fail_next("window.inner_size", "no size");
    EXPECT_EQ(compute_tab_layout(*v.window, true).error(), "no size");
    // This call gets past the size read, which shows that a failure set with fail_next is used up
    // by one call.
    v.app.fail_next("window.scale_factor", "no scale");
    EXPECT_EQ(compute_tab_layout(*v.window, true).error(), "no scale");
    // Each value breaks the division in its own way. NaN compares false with everything, so a
    // plain `s <= 0` test would let it pass. denorm_min is positive and finite, yet 1280 divided
    // by it overflows to infinity, so checking sign and finiteness of the scale alone is not
    // enough either.
    for (double s : {0.0, -1.0, std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::denorm_min()}) {
        v.window->set_scale_factor(s);
        const auto layout = compute_tab_layout(*v.window, true);
        ASSERT_FALSE(layout.ok()) << s;
        EXPECT_TRUE(layout.error().starts_with("window `main` reported an unusable scale factor "))
            << layout.error();
    }
}

TEST(TabLayout, ApplyPlacesStripAndEveryTabViewLeavingTabVisibilityAlone) {
    Views v;
    (void)v.view("ext2")->hide();
    // ext2 is laid out while hidden: it gets the same bounds as app, so it is already in place
    // when a later switch shows it.
    ASSERT_TRUE(
        apply_tab_layout(v.app, v.window, v.view("tabbar"), {v.view("app"), v.view("ext2")}, true).ok());
    EXPECT_EQ(v.bounds("tabbar"), (LogicalRect{{0, 0}, {1280, 44}}));
    EXPECT_EQ(v.bounds("app"), (LogicalRect{{0, 44}, {1280, 756}}));
    EXPECT_EQ(v.bounds("ext2"), (LogicalRect{{0, 44}, {1280, 756}}));
    EXPECT_TRUE(v.visible("tabbar"));
    EXPECT_TRUE(v.visible("app"));
    EXPECT_FALSE(v.visible("ext2"));
    EXPECT_EQ(v.bounds("ext3"), LogicalRect{}) << "views not in the list are not touched";

    // Strip hidden: hidden and sized W by 0; content from the top.
    ASSERT_TRUE(apply_tab_layout(v.app, v.window, v.view("tabbar"), {v.view("app")}, false).ok());
    EXPECT_FALSE(v.visible("tabbar"));
    EXPECT_EQ(v.bounds("tabbar"), (LogicalRect{{0, 0}, {1280, 0}}));
    EXPECT_EQ(v.bounds("app"), (LogicalRect{{0, 0}, {1280, 800}}));

    // An empty list: only the strip.
    ASSERT_TRUE(apply_tab_layout(v.app, v.window, v.view("tabbar"), {}, true).ok());
    // The strip was hidden by the call before, so passing true must show it again as well as
    // restore its height.
    EXPECT_TRUE(v.visible("tabbar"));
    EXPECT_EQ(v.bounds("tabbar"), (LogicalRect{{0, 0}, {1280, 44}}));
}

TEST(TabLayout, SingleViewFailuresAreIgnoredWholeFailuresAnswered) {
    Views v;
    auto ext3 = v.view("ext3");
    // The third argument ties the failure to one view. Position and size are set by separate
    // calls, so one can fail while the other takes effect: app keeps y = 0 but gets its new size,
    // tabbar keeps size 0 by 0, and ext3, later in the list, is still placed in full.
    v.app.fail_next("webview.set_position", "stuck", "app");
    v.app.fail_next("webview.set_size", "stuck", "tabbar");
    ASSERT_TRUE(apply_tab_layout(v.app, v.window, v.view("tabbar"), {v.view("app"), ext3}, true).ok());
    EXPECT_EQ(v.bounds("tabbar"), (LogicalRect{{0, 0}, {0, 0}}));  // size refused, position set
    EXPECT_EQ(v.bounds("app"), (LogicalRect{{0, 0}, {1280, 756}}));
    EXPECT_EQ(v.bounds("ext3"), (LogicalRect{{0, 44}, {1280, 756}}));

    // Without the window size there is no layout to apply, so this error is returned instead of
    // being dropped like those of a single view.
    v.app.fail_next("window.inner_size", "gone");
    EXPECT_EQ(apply_tab_layout(v.app, v.window, v.view("tabbar"), {ext3}, true).error(), "gone");
    v.app.fail_next("app.run_on_ui", "the event loop is gone");
    // The new size would give ext3 640 by 436. Finding the old 1280 by 756 afterwards proves that
    // the placing itself never ran, which equal sizes could not show.
    v.window->set_inner_size({640, 480});
    EXPECT_EQ(apply_tab_layout(v.app, v.window, v.view("tabbar"), {ext3}, true).error(),
              "the event loop is gone");
    EXPECT_EQ(v.bounds("ext3"), (LogicalRect{{0, 44}, {1280, 756}})) << "nothing placed";
}

TEST(TabLayout, HidePooledWebView) {
    Views v;
    ASSERT_TRUE(hide_pooled_webview(v.app, v.view("ext2")).ok());
    EXPECT_FALSE(v.visible("ext2"));
    // No label is given here, so the failure hits the next hide, which is the one for ext3.
    v.app.fail_next("webview.hide", "no");
    EXPECT_TRUE(hide_pooled_webview(v.app, v.view("ext3")).ok()) << "the hide's own failure is dropped";
    EXPECT_TRUE(v.visible("ext3"));
    // The returned status tells whether the work could be handed to the UI thread, not whether the
    // view was really hidden.
    v.app.fail_next("app.run_on_ui", "the event loop is gone");
    EXPECT_FALSE(hide_pooled_webview(v.app, v.view("ext3")).ok());
}

}  // namespace
}  // namespace tessarka
