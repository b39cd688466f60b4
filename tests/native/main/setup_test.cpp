// Start-up on the headless platform: what the set-up hook builds, the launch deep link, the cache
// stamp, and which failures end the start and which are ignored.
#include "main/setup.h"

#include <gtest/gtest.h>

#include "main/desktop_marker.h"
#include "main/log.h"
#include "main/tabs/tab_layout.h"
#include "main/tabs/tab_meta.h"
#include "shell_test_util.h"

namespace tessarka {
namespace {

using platform::LogicalRect;
using platform::MenuRole;
using testing::ShellApp;

// The two rectangles divide the 1280 by 800 window in logical units: the strip takes the top 44,
// and the content gets the remaining 800 - 44 = 756 below it. A change of the strip's height has
// to be made in both.
const LogicalRect kStrip{{0, 0}, {1280, 44}};
const LogicalRect kContent{{0, 44}, {1280, 756}};
// In creation order, since the tests append this list to {"tabbar", "app"} and compare the result
// with the window's labels as a sequence. The number in each label is the tab id of that view.
const std::vector<std::string> kPool = {"ext2", "ext3", "ext4", "ext5", "ext6", "ext7"};

TEST(AppSetup, BuildsWindowViewsTabStateAndFirstSnapshot) {
    ShellApp s;
    ASSERT_TRUE(s.start().ok());

    const auto& win = s.window().options();
    EXPECT_EQ(win.title, "Tessarka");
    EXPECT_EQ(win.size, (platform::LogicalSize{1280, 800}));
    EXPECT_FALSE(win.decorations);
    // Where no view has painted yet, the window shows the workspace's light colour.
    EXPECT_EQ(win.background, (platform::Rgba{243, 251, 247, 255}));
    // Vector equality makes this strict: a missing, extra, doubled or reordered view fails the
    // test.
    std::vector<std::string> labels = {"tabbar", "app"};
    labels.insert(labels.end(), kPool.begin(), kPool.end());
    EXPECT_EQ(s.window().webview_labels(), labels);

    // Seven pages, one stamp (the headless clock reads 1700000000 s).
    const std::string own = "tessarka-app://localhost/";
    // The stamp is in milliseconds, so 1700000000 s becomes 1700000000000. The workspace page
    // carries no stamp but its route, with each slash percent-encoded as %2F.
    EXPECT_EQ(s.view("tabbar").current_url(), own + "shell/tabs.html?v=1700000000000");
    EXPECT_EQ(s.view("app").current_url(), own + "index.html?__tessarka_route=%2Fapp%2Fsearch");
    for (const auto& label : kPool)
        EXPECT_EQ(s.view(label).current_url(), own + "shell/blank.html?v=1700000000000");

    // The strip gets the marker script and nothing else, hence the comparison with a one-element
    // list. The views sampled below are held only to a script that begins with the marker, as more
    // may follow it.
    EXPECT_EQ(s.view("tabbar").init_scripts(), std::vector<std::string>{std::string(DESKTOP_MARKER_SCRIPT)});
    EXPECT_EQ(s.view("tabbar").bounds(), kStrip);
    EXPECT_TRUE(s.view("tabbar").visible());
    EXPECT_EQ(s.view("app").bounds(), kContent);
    EXPECT_TRUE(s.view("app").visible());
    for (const char* label : {"app", "ext2", "ext7"}) {
        ASSERT_EQ(s.view(label).init_scripts().size(), 1u);
        EXPECT_TRUE(s.view(label).init_scripts()[0].starts_with(DESKTOP_MARKER_SCRIPT)) << label;
    }
    // A pooled view has the full content rectangle while it is still hidden.
    for (const auto& label : kPool) {
        EXPECT_EQ(s.view(label).bounds(), kContent) << label;
        EXPECT_FALSE(s.view(label).visible()) << label;
    }
    // Before its first paint each view shows the background of the page it shows first, never
    // black: the strip's dark grey, the workspace frame's light green, a new tab's white.
    EXPECT_EQ(s.view("tabbar").background(), (platform::Rgba{15, 17, 21, 255}));
    EXPECT_EQ(s.view("app").background(), (platform::Rgba{243, 251, 247, 255}));
    for (const auto& label : kPool)
        EXPECT_EQ(s.view(label).background(), (platform::Rgba{255, 255, 255, 255})) << label;
    // A tab whose page fails shows the program's failure page; the strip and the workspace keep
    // the engine's (their pages are the program's own).
    EXPECT_EQ(s.view("tabbar").failure_page(), "");
    EXPECT_EQ(s.view("app").failure_page(), "");
    for (const auto& label : kPool)
        EXPECT_EQ(s.view(label).failure_page(), "shell/load-failed.html") << label;
    EXPECT_TRUE(s.window().has_event_handler());

    {
        // The inner block releases the lock before the get_tabs call further down. That command
        // needs the same state and could not answer while this guard is held.
        auto g = s.shell.tabs.lock();
        ASSERT_TRUE(g.ok());
        const TabsState& t = **g;
        // Comparing raw pointers proves that the state refers to the very objects the platform
        // hands out, not to equal ones.
        EXPECT_EQ(t.main_window.get(), s.app->window("main").get());
        EXPECT_EQ(t.tabbar_webview.get(), s.app->webview("tabbar").get());
        // An id is either in the order of open tabs or in the pool. The view map covers both
        // groups, 1 + 6 = 7 entries, whereas the infos describe just the open tab.
        EXPECT_EQ(t.tab_order, (std::vector<std::uint32_t>{1}));
        EXPECT_EQ(t.pooled_tab_ids, (std::vector<std::uint32_t>{2, 3, 4, 5, 6, 7}));
        EXPECT_EQ(t.active_tab_id, 1u);
        ASSERT_EQ(t.tab_webviews.size(), 7u);
        EXPECT_EQ(t.tab_webviews.at(1)->label(), "app");
        for (std::uint32_t id = 2; id <= 7; ++id)
            EXPECT_EQ(t.tab_webviews.at(id)->label(), "ext" + std::to_string(id));
        EXPECT_EQ(t.tab_infos, (std::map<std::uint32_t, TabInfo>{{1, {1, "workspace", "/app/search"}}}));
        EXPECT_TRUE(t.tabbar_visible);
    }

    // One event for the whole start means that adding the pool emits none. The payload is compared
    // as text, so the order of its JSON keys matters too.
    ASSERT_EQ(s.app->emitted().size(), 1u);
    EXPECT_EQ(s.app->emitted()[0].first, "tabs-changed");
    EXPECT_EQ(s.app->emitted()[0].second,
              R"({"tabs":[{"id":1,"title":"workspace","url":"/app/search"}],"activeTabId":1})");
    EXPECT_TRUE(std::filesystem::is_directory(testing::shared_data_dir() / "logs"));

    // get_tabs right after set-up: null, and one more identical snapshot.
    EXPECT_EQ(s.call("get_tabs", "{}", "tabbar"), (platform::Answer{true, "null"}));
    // The command's answer carries no tabs; the page gets them through the event, which is why the
    // count goes from one to two.
    ASSERT_EQ(s.app->emitted().size(), 2u);
    EXPECT_EQ(s.app->emitted()[1], s.app->emitted()[0]);
}

TEST(AppSetup, MenuTree) {
    ShellApp s;
    ASSERT_TRUE(s.start().ok());
    ASSERT_TRUE(s.app->menu().has_value());
    const auto& menu = *s.app->menu();
    ASSERT_EQ(menu.submenus.size(), 2u);
    EXPECT_EQ(menu.submenus[0].title, "Edit");
    std::vector<MenuRole> roles;
    // The roles are gathered first so that one comparison checks both their number and their
    // order.
    for (const auto& item : menu.submenus[0].items) roles.push_back(item.role);
    EXPECT_EQ(roles,
              (std::vector<MenuRole>{MenuRole::Cut, MenuRole::Copy, MenuRole::Paste, MenuRole::SelectAll}));
    // Items with a built-in role bring no text or id of their own. The custom item below has to
    // bring both.
    for (const auto& item : menu.submenus[0].items) EXPECT_TRUE(item.text.empty() && item.id.empty());
    EXPECT_EQ(menu.submenus[1].title, "View");
    ASSERT_EQ(menu.submenus[1].items.size(), 1u);
    const auto& toggle = menu.submenus[1].items[0];
    EXPECT_EQ(toggle.role, MenuRole::Custom);
    EXPECT_EQ(toggle.id, "toggle-devtools");
    EXPECT_EQ(toggle.text, "Toggle Developer Tools");
    EXPECT_EQ(toggle.accelerator, "CmdOrCtrl+Alt+I");
}

// The route is derived from the command line before the workspace view gets its address, so each
// case needs a program of its own.
TEST(AppSetup, LaunchDeepLinkSetsTheInitialRoute) {
    struct Case {
        std::vector<std::string> args;
        std::string route;
        std::string query;  // the workspace page's query
    };
    // A callback link without a path falls back to /app/search and keeps its query and fragment.
    // In "?code=abc#top" the characters ?, = and # turn into %3F, %3D and %23, so that they stay
    // inside the route parameter and do not act on the page's own address. Another host, another
    // scheme or a further argument gives the default route.
    const Case cases[] = {
        {{"tessarka"}, "/app/search", "__tessarka_route=%2Fapp%2Fsearch"},
        {{"tessarka", "tessarka://callback?code=abc#top"},
         "/app/search?code=abc#top",
         "__tessarka_route=%2Fapp%2Fsearch%3Fcode%3Dabc%23top"},
        {{"tessarka", "tessarka://callback/logout"}, "/logout", "__tessarka_route=%2Flogout"},
        {{"tessarka", "tessarka://other/logout"}, "/app/search", "__tessarka_route=%2Fapp%2Fsearch"},
        {{"tessarka", "https://example.com/callback"}, "/app/search", "__tessarka_route=%2Fapp%2Fsearch"},
        {{"tessarka", "tessarka://callback", "extra"}, "/app/search", "__tessarka_route=%2Fapp%2Fsearch"},
    };
    for (const auto& c : cases) {
        ShellApp s(c.args);
        ASSERT_TRUE(s.start().ok());
        EXPECT_EQ(s.view("app").current_url(), "tessarka-app://localhost/index.html?" + c.query)
            << c.args.back();
        // The tab state keeps the route in plain form; the percent-encoding belongs to the page's
        // address alone.
        EXPECT_EQ((*s.shell.tabs.lock())->tab_infos.at(1).url, c.route) << c.args.back();
    }
}

// The stamp counts whole milliseconds since the epoch and drops the rest, so 1999 microseconds
// give 1. A time before the epoch gives 0 and not a negative number.
TEST(AppSetup, CacheStampIsZeroBeforeTheEpoch) {
    using std::chrono::system_clock;
    EXPECT_EQ(cache_stamp(system_clock::time_point(std::chrono::milliseconds(1234))), "1234");
    EXPECT_EQ(cache_stamp(system_clock::time_point(std::chrono::microseconds(1999))), "1");
    EXPECT_EQ(cache_stamp(system_clock::time_point(std::chrono::seconds(-5))), "0");

    // The same rule through a whole start, with the clock set one day before the epoch.
    ShellApp s({"tessarka"}, {.now = system_clock::time_point(std::chrono::hours(-24))});
    ASSERT_TRUE(s.start().ok());
    EXPECT_EQ(s.view("tabbar").current_url(), "tessarka-app://localhost/shell/tabs.html?v=0");
    for (const auto& label : kPool)
        EXPECT_EQ(s.view(label).current_url(), "tessarka-app://localhost/shell/blank.html?v=0");
}

TEST(AppSetup, FatalStepsEndTheStartWithTheirText) {
    struct Case {
        std::string operation, label;
        // Shows how far the start got, as views made before the failing step stay in the window.
        std::vector<std::string> views_left;  // web views in the window afterwards
    };
    const Case cases[] = {
        {"app.app_data_dir", "", {}},      {"window.create", "main", {}},
        {"window.inner_size", "main", {}}, {"window.scale_factor", "main", {}},
        {"webview.add", "tabbar", {}},     {"webview.add", "app", {"tabbar"}},
    };
    for (const auto& c : cases) {
        ShellApp s;
        // The label narrows the injected failure to one view, so "webview.add" for "app" lets the
        // strip through first and leaves {"tabbar"} behind.
        s.app->fail_next(c.operation, "injected " + c.operation, c.label);
        const auto started = s.start();
        ASSERT_FALSE(started.ok()) << c.operation;
        EXPECT_EQ(started.error(), "injected " + c.operation);
        const auto win = s.app->headless_window("main");
        // The first two cases fail before there is a window, so a null window counts as having no
        // views.
        EXPECT_EQ(win ? win->webview_labels() : std::vector<std::string>{}, c.views_left)
            << c.operation << " " << c.label;
        EXPECT_TRUE(s.app->emitted().empty());
    }
}

TEST(AppSetup, TabPoolComesWithTheFirstPageOfTheStripOrTheWorkspace) {
    // Either view can be the one whose page commits first, and both must bring the same pool.
    for (const std::string_view first_page : {"tabbar", "app"}) {
        ShellApp s;
        ASSERT_TRUE(s.start_before_first_page().ok());
        // Set-up leaves the strip and the workspace, and an empty pool.
        EXPECT_EQ(s.window().webview_labels(), (std::vector<std::string>{"tabbar", "app"}));
        EXPECT_TRUE((*s.shell.tabs.lock())->pooled_tab_ids.empty());
        // Until the pool exists, opening a tab is refused with the same text as when all pooled
        // views are in use.
        EXPECT_EQ(s.call("open_tab", R"({"url":"/app/library"})"),
                  (platform::Answer{false, "No available preallocated tabs on Windows"}));
        // Finished loads and other views' loads bring nothing; the window is made smaller first.
        s.app->simulate_window_event("main",
                                     {.kind = platform::WindowEventKind::Resized, .size = {1000, 600}});
        s.app->simulate_page_load(first_page, s.view(first_page).current_url(),
                                  platform::PageLoadEvent::Finished);
        EXPECT_EQ(s.window().webview_labels().size(), 2u) << first_page;

        s.commit_first_page(first_page);
        // The Started event brings the pool in the same call, so the labels can be compared at
        // once without pumping the loop. The bounds below follow the resized window, 600 - 44 =
        // 556 high and 1000 wide, not the size it was created with.
        std::vector<std::string> labels = {"tabbar", "app"};
        labels.insert(labels.end(), kPool.begin(), kPool.end());
        EXPECT_EQ(s.window().webview_labels(), labels) << first_page;
        for (const auto& label : kPool) {
            EXPECT_EQ(s.view(label).current_url(),
                      "tessarka-app://localhost/shell/blank.html?v=1700000000000");
            EXPECT_EQ(s.view(label).bounds(), (LogicalRect{{0, 44}, {1000, 556}})) << label;
            EXPECT_FALSE(s.view(label).visible()) << label;
            ASSERT_EQ(s.view(label).init_scripts().size(), 1u);
            EXPECT_EQ(s.view(label).init_scripts()[0], external_tab_init_script(label));
        }
        EXPECT_EQ((*s.shell.tabs.lock())->pooled_tab_ids, (std::vector<std::uint32_t>{2, 3, 4, 5, 6, 7}));
        // This takes view 7 out of the pool before the next pages commit. The count must still
        // stay at 2 + 6 = 8, so a pool that is partly used is not filled up again.
        EXPECT_EQ(s.call("open_tab", R"({"url":"/app/library"})"), (platform::Answer{true, "7"}));

        // The next page of either view makes no second pool.
        s.commit_first_page("tabbar");
        s.commit_first_page("app");
        EXPECT_EQ(s.window().webview_labels().size(), 8u);
    }
}

TEST(AppSetup, TabPoolThatCannotBeMadeEndsTheProgram) {
    ShellApp s;
    // Pooled views are added in ascending order, so a failure at ext5 leaves ext2 to ext4 and ext6
    // is not tried.
    s.app->fail_next("webview.add", "no ext5", "ext5");
    // The start itself succeeds because the pool is made in answer to the page event, after the
    // set-up hook has returned. The failure therefore shows as an exit and not as an error here.
    ASSERT_TRUE(s.start().ok());
    EXPECT_EQ(s.window().webview_labels(),
              (std::vector<std::string>{"tabbar", "app", "ext2", "ext3", "ext4"}));
    // ext2..ext4 stay hidden and already belong to the tab state.
    for (const char* label : {"ext2", "ext3", "ext4"}) EXPECT_FALSE(s.view(label).visible());
    EXPECT_EQ((*s.shell.tabs.lock())->pooled_tab_ids, (std::vector<std::uint32_t>{2, 3, 4}));
    // The exit is waited for by pumping the loop, and the code may be read after that.
    ASSERT_TRUE(s.app->pump_until([&] { return s.app->exited(); }));
    EXPECT_EQ(s.app->exit_code(), 101);
    // The log is shared by the whole process and can hold lines of other tests, so the message is
    // searched for rather than compared with the full text.
    const std::string log = testing::read_file(runtime_log().file().value_or(""));
    EXPECT_NE(log.find("[setup] tab pool not created: no ext5"), std::string::npos) << log;
}

TEST(AppSetup, UnknownDataFolderIsFatal) {
    ShellApp s;
    // The folder has to be cleared after construction, since ShellApp replaces an empty folder in
    // the options with the shared one.
    s.app->set_app_data_dir({});
    const auto started = s.start();
    ASSERT_FALSE(started.ok());
    EXPECT_EQ(started.error(), "unknown path");
    EXPECT_EQ(s.app->headless_window("main"), nullptr);
}

TEST(AppSetup, IgnoredFailuresLetTheStartGoOn) {
    struct Case {
        std::string operation, label;
        std::string shown_pooled_view;  // the pooled view left shown, if any
    };
    // A pooled view is hidden by a separate step after it is added. When that step fails the view
    // stays visible, yet it belongs to the pool like the others.
    const Case cases[] = {
        {"app.set_menu", "", ""},
        {"webview.hide", "ext3", "ext3"},
        {"app.run_on_ui", "", "ext2"},  // the first job handed over is ext2's hide
        {"app.emit", "tabs-changed", ""},
    };
    for (const auto& c : cases) {
        ShellApp s;
        s.app->fail_next(c.operation, "ignored", c.label);
        ASSERT_TRUE(s.start().ok()) << c.operation;
        // An empty shown_pooled_view equals none of the labels, so all six views must be hidden in
        // those cases.
        for (const auto& label : kPool)
            EXPECT_EQ(s.view(label).visible(), c.shown_pooled_view == label) << c.operation;
        EXPECT_EQ((*s.shell.tabs.lock())->pooled_tab_ids.size(), 6u);
    }
    // A separate run looks at the menu itself: after the ignored failure the app has none.
    ShellApp s;
    s.app->fail_next("app.set_menu", "no menu");
    ASSERT_TRUE(s.start().ok());
    EXPECT_FALSE(s.app->menu().has_value());
}

TEST(AppSetup, PoisonedTabStateFailsAtTheFirstSnapshot) {
    ShellApp s;
    testing::poison(s.shell.tabs);
    // The error comes out of the set-up hook, so start() returns before it commits the strip's
    // page.
    const auto started = s.start();
    ASSERT_FALSE(started.ok());
    EXPECT_EQ(started.error(), "state poisoned");
    // The strip and the workspace were built; the pool waits for a page, which a failed start
    // never shows.
    EXPECT_EQ(s.window().webview_labels(), (std::vector<std::string>{"tabbar", "app"}));
    EXPECT_TRUE(s.app->emitted().empty());
}

TEST(AppSetup, LaterDeepLinksAndSecondLaunchesReachTheWorkspace) {
    ShellApp s;
    ASSERT_TRUE(s.start().ok());
    // A link that arrives while the program runs changes the route stored for tab 1 by the same
    // rules as a launch link.
    s.app->simulate_deep_link({"tessarka://callback?code=x"});
    EXPECT_EQ((*s.shell.tabs.lock())->tab_infos.at(1).url, "/app/search?code=x");
    (void)s.window().minimize();
    // The window was minimized just before, so the checks below can tell that a second launch
    // restores and focuses it besides passing on its link.
    s.app->simulate_second_launch({{"tessarka", "tessarka://callback/logout"}, "/"});
    EXPECT_EQ((*s.shell.tabs.lock())->tab_infos.at(1).url, "/logout");
    EXPECT_FALSE(s.window().minimized());
    EXPECT_TRUE(s.window().focused());
}

}  // namespace
}  // namespace tessarka
