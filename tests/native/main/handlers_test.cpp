// The page-load, menu and run-event handlers after a real start-up.
#include "main/handlers.h"

#include <gtest/gtest.h>

#include "main/navigation.h"
#include "platform/headless/headless.h"
#include "shell_test_util.h"

namespace tessarka {
namespace {

using platform::LogicalRect;
using platform::PageLoadEvent;
using testing::ShellApp;

// Runs the handlers through a headless application: a test starts the shell, changes its locked
// state or window, simulates a page load, menu choice or exit, then reads bounds, scripts and
// emitted events. Start-up itself emits one event and lays the views out for a 1280 by 800 window,
// the baseline that tells skipped work from done work. Two tests do without it: one passes run
// events to a bare Shell, the other fills its own tab state for toggle_devtools.
struct Started : ShellApp {
    Started() { EXPECT_TRUE(start().ok()); }
    bool tabbar_visible() { return (*shell.tabs.lock())->tabbar_visible; }
};

const std::string kLogoutNavigation =
    navigation_script("tessarka-app://localhost/base/index.html?__tessarka_route=%2Flogout");

TEST(PageLoadHandler, LogoutPathsSendTheWorkspaceToLogoutAndNothingElse) {
    struct Case {
        std::string label, url;
        PageLoadEvent event;
        bool logout;  // navigated to the sign-out route
        bool relaid;  // flag set, views placed, "tabs-changed" emitted by the handler
    };
    const auto S = PageLoadEvent::Started;
    const auto F = PageLoadEvent::Finished;
    // The path decides, whatever the scheme, host, query or fragment: /logout and /logout/ match,
    // while /logout//, /Logout and /a/logout do not. Both load events send a match away, but an
    // ordinary page is laid out on Finished only, and tabbar and ext2 get neither.
    const Case cases[] = {
        {"app", "tessarka-app://localhost/logout", S, true, false},
        {"app", "tessarka-app://localhost/logout", F, true, false},
        {"app", "https://accounts.example/logout/?next=1#x", S, true, false},
        {"app", "http://127.0.0.1:9090/logout/", F, true, false},
        {"app", "tessarka-app://localhost/logout/x", F, false, true},
        {"app", "tessarka-app://localhost/logout//", F, false, true},
        {"app", "tessarka-app://localhost/Logout", F, false, true},
        {"app", "tessarka-app://localhost/a/logout", F, false, true},
        {"app", "tessarka-app://localhost/index.html?x=/logout", F, false, true},
        {"app", "tessarka-app://localhost/index.html", S, false, false},
        {"tabbar", "tessarka-app://localhost/logout", F, false, false},
        {"ext2", "https://site.example/logout", F, false, false},
    };
    for (const auto& c : cases) {
        Started s;
        (*s.shell.tabs.lock())->tabbar_visible = false;
        // Differs from the size at start-up, so bounds left over from there cannot pass for a new
        // layout.
        s.window().set_inner_size({1000, 600});
        const auto evals_before = s.view("app").evaluated().size();
        const auto emits_before = s.app->emitted().size();

        s.app->simulate_page_load(c.label, c.url, c.event);

        const auto& evaluated = s.view("app").evaluated();
        // The count has to grow as well, or a script evaluated during start-up could be taken for
        // the handler's.
        const bool navigated = evaluated.size() > evals_before && evaluated.back() == kLogoutNavigation;
        EXPECT_EQ(navigated, c.logout) << c.label << " " << c.url;
        EXPECT_EQ(s.tabbar_visible(), c.relaid) << c.url;
        if (c.relaid) {
            EXPECT_EQ(s.view("tabbar").bounds(), (LogicalRect{{0, 0}, {1000, 44}}));
            EXPECT_EQ(s.view("app").bounds(), (LogicalRect{{0, 44}, {1000, 556}}));
            // The hidden ext4 gets the same rectangle as app, 600 - 44 = 556 high, and being
            // placed does not show it.
            EXPECT_EQ(s.view("ext4").bounds(), (LogicalRect{{0, 44}, {1000, 556}}));
            EXPECT_FALSE(s.view("ext4").visible());
            EXPECT_EQ(s.app->emitted().size(), emits_before + 1);
            EXPECT_EQ(s.app->emitted().back().first, "tabs-changed");
        }
        // Logout rows are left out because the navigation can emit an event of its own when the
        // tab's url changes.
        if (!c.relaid && !c.logout) {
            EXPECT_EQ(s.app->emitted().size(), emits_before) << c.url;
        }
        if (c.logout) {
            // Tab 1 is the workspace. It records the route, not the loaded address, so a query or
            // fragment is gone here.
            EXPECT_EQ((*s.shell.tabs.lock())->tab_infos.at(1).url, "/logout");
        }
    }
}

TEST(PageLoadHandler, TwoFinishedLoadsGiveTwoEqualSnapshots) {
    Started s;
    s.app->simulate_page_load("app", "tessarka-app://localhost/index.html", PageLoadEvent::Finished);
    s.app->simulate_page_load("app", "tessarka-app://localhost/index.html", PageLoadEvent::Finished);
    const auto& e = s.app->emitted();
    // One event comes from start-up and one from each load; equal snapshots are not merged. The
    // indexing below needs all three, hence the ASSERT.
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[1], e[2]);
    EXPECT_EQ(e[1], e[0]);
}

TEST(PageLoadHandler, PoisonedStateOrMissingStripSkipsTheWork) {
    {
        Started s;
        testing::poison(s.shell.tabs);
        s.window().set_inner_size({1000, 600});
        s.app->simulate_page_load("app", "tessarka-app://localhost/index.html", PageLoadEvent::Finished);
        // Still the start-up layout, 800 - 44 = 756 high; a new one would be 1000 wide.
        EXPECT_EQ(s.view("app").bounds(), (LogicalRect{{0, 44}, {1280, 756}}));
        EXPECT_EQ(s.app->emitted().size(), 1u);
    }
    {
        Started s;
        {
            // The guard is confined to this block because the handler locks the same state during
            // the simulated load.
            auto g = s.shell.tabs.lock();
            (*g)->tabbar_webview = nullptr;
            (*g)->tabbar_visible = false;
        }
        s.window().set_inner_size({1000, 600});
        s.app->simulate_page_load("app", "tessarka-app://localhost/index.html", PageLoadEvent::Finished);
        EXPECT_TRUE(s.tabbar_visible()) << "the flag is set before the strip is looked at";
        EXPECT_EQ(s.view("app").bounds(), (LogicalRect{{0, 44}, {1280, 756}}));
        EXPECT_EQ(s.app->emitted().size(), 1u);
    }
}

TEST(MenuHandler, ToggleDevtoolsAndCheckForUpdates) {
    Started s;
    (void)s.app->simulate_page_listen("app", "tessarka-check-for-updates");
    // Ids are matched exactly: another case, a trailing space or a newline makes them unknown, and
    // unknown ids change nothing.
    for (const char* id : {"Toggle-devtools", "", "check-for-updates ", "toggle-devtools\n", "x"})
        s.app->simulate_menu(id);
    EXPECT_FALSE(s.view("tabbar").inspector_open());
    EXPECT_EQ(s.app->emitted().size(), 1u);

    s.app->simulate_menu("toggle-devtools");
    // The strip and the active tab, here app, open together; ext2 is not active and stays closed.
    EXPECT_TRUE(s.view("tabbar").inspector_open());
    EXPECT_TRUE(s.view("app").inspector_open());
    EXPECT_FALSE(s.view("ext2").inspector_open());
    s.app->simulate_menu("toggle-devtools");
    EXPECT_FALSE(s.view("tabbar").inspector_open());
    EXPECT_FALSE(s.view("app").inspector_open());

    s.app->simulate_menu("check-for-updates");
    EXPECT_EQ(s.app->emitted().back(),
              std::make_pair(std::string("tessarka-check-for-updates"), std::string("null")));
    // The page receives it because app was made to listen for this event at the top of the test.
    EXPECT_EQ(s.view("app").received().back(),
              std::make_pair(std::string("tessarka-check-for-updates"), std::string("null")));
}

TEST(RunEventHandler, ExitStopsBothSlotsOnRequestAndOnExit) {
    Started s;
    int kills = 0;
    // Copies of the handle share the atomic flag, so this one still tells of the abort after the
    // slot has been emptied.
    const platform::TaskHandle task(std::make_shared<std::atomic<bool>>(false));
    (*s.shell.proxy_process.lock())->task = task;
    (*s.shell.ssr_process.lock())->child = ChildProcess{[&] {
        ++kills;
        return Status(Err("kill failed"));  // ignored
    }};
    ASSERT_TRUE(s.app->exit(0).ok());
    s.app->pump();
    ASSERT_TRUE(s.app->exited()) << "the exit is never prevented";
    EXPECT_EQ(s.app->exit_code(), 0);
    EXPECT_TRUE(task.aborted());
    EXPECT_EQ(kills, 1) << "the second stop finds the slot empty";
    EXPECT_FALSE((*s.shell.proxy_process.lock())->task.has_value());
    // Emptied even though the kill reported an error, so a failed kill is not tried again.
    EXPECT_FALSE((*s.shell.ssr_process.lock())->child.has_value());
}

TEST(RunEventHandler, PoisonedSlotIsSkippedTheOtherStillStops) {
    Shell shell;
    int kills = 0;
    const platform::TaskHandle task(std::make_shared<std::atomic<bool>>(false));
    (*shell.proxy_process.lock())->task = task;
    (*shell.ssr_process.lock())->child = ChildProcess{[&] {
        ++kills;
        return Ok();
    }};
    // Poisoned after being filled, so zero kills below means the slot was skipped, not that it had
    // no child.
    testing::poison(shell.ssr_process);
    platform::RunEvent exit(platform::RunEventKind::Exit, 0);
    handle_run_event(shell, exit);
    EXPECT_TRUE(task.aborted());
    EXPECT_EQ(kills, 0);

    // The Exit above emptied the slot, so a new task goes in for the Ready event to leave alone.
    platform::RunEvent ready(platform::RunEventKind::Ready, std::nullopt);
    (*shell.proxy_process.lock())->task = platform::TaskHandle(std::make_shared<std::atomic<bool>>(false));
    handle_run_event(shell, ready);
    EXPECT_TRUE((*shell.proxy_process.lock())->task.has_value()) << "other run events do nothing";
}

TEST(ToggleDevtools, EachTargetFlipsByItsOwnState) {
    platform::headless::HeadlessApp app{platform::AppOptions{}};
    (void)app.create_window({.label = "main", .size = {1280, 800}});
    for (const char* label : {"tabbar", "app", "ext2"})
        (void)app.headless_window("main")->add_webview({.label = label});
    struct {
        platform::headless::HeadlessApp& app;
        std::shared_ptr<platform::WebView> view(const char* label) { return app.webview(label); }
    } v{app};
    TabsStateMutex tabs;
    {
        auto g = tabs.lock();
        (*g)->tabbar_webview = v.view("tabbar");
        (*g)->tab_webviews = {{1, v.view("app")}, {2, v.view("ext2")}};
        (*g)->active_tab_id = 2;
    }
    const auto open = [&](const char* label) { return v.app.headless_webview(label)->inspector_open(); };
    (void)v.view("tabbar")->open_inspector();
    // The strip starts open and ext2 closed, so one common on-or-off decision would fail here: the
    // strip closes while ext2 opens.
    toggle_devtools(tabs);
    EXPECT_FALSE(open("tabbar"));
    EXPECT_TRUE(open("ext2"));
    EXPECT_FALSE(open("app"));

    // A failed query counts as closed, so the inspector of ext2, already open, is opened again and
    // stays open; the strip still flips.
    v.app.fail_next("webview.is_inspector_open", "unknown", "ext2");
    toggle_devtools(tabs);  // the failed question opens
    EXPECT_TRUE(open("tabbar"));
    EXPECT_TRUE(open("ext2"));

    (*tabs.lock())->active_tab_id = 5;  // no web view: only the strip toggles
    toggle_devtools(tabs);
    EXPECT_FALSE(open("tabbar"));
    EXPECT_TRUE(open("ext2"));

    // The strip is closed at this point, so a toggle that ignored the poisoned lock would open it.
    testing::poison(tabs);
    toggle_devtools(tabs);
    EXPECT_FALSE(open("tabbar"));
}

}  // namespace
}  // namespace tessarka
