// Workspace navigation and the deep-link and second-launch handlers.
#include "main/navigation.h"

#include <gtest/gtest.h>

#include "main/app_url.h"
#include "main/deep_link.h"
#include "main/tabs/tab_commands.h"
#include "pooled_tabs.h"
#include "shell_test_util.h"

namespace tessarka {
namespace {

using testing::PooledTabs;

// Builds the expected script with the program's own helpers, so the tests pin down which page and
// route are loaded, not the wording of the script.
std::string script_for(const char* relative) {
    return navigation_script(*packaged_app_url(relative));
}

TEST(NavigateWorkspace, ShowsTheWorkspaceOnTheRouteAndKeepsTheOtherTabs) {
    PooledTabs t;
    ASSERT_TRUE(open_tab(t.shell.tabs, t.app, t.main, "https://example.test/a").ok());
    // Opening a tab takes the last id of the pool 2..7, so the external page appears in view ext7.
    ASSERT_EQ(t.shown(), std::vector<std::string>{"ext7"});
    (void)t.window->minimize();
    // Counted after the tab was opened and the window minimized, so that the checks below see just
    // what the navigation adds.
    const std::size_t ops_before = t.window->ops().size();
    const std::size_t events_before = t.tabs_changed().size();

    ASSERT_TRUE(navigate_workspace(t.shell, "/app/search?code=1#x").ok());

    const auto r = t.record();
    EXPECT_EQ(r.active, 1u);
    EXPECT_EQ(r.infos.at(1), (TabInfo{1, "workspace", "/app/search?code=1#x"}));
    // Tab 7 stays in the list although its view is now hidden.
    EXPECT_EQ(r.order, (std::vector<std::uint32_t>{1, 7}));
    EXPECT_EQ(t.shown(), std::vector<std::string>{"app"});
    const std::vector<std::string> ops(t.window->ops().begin() + static_cast<long>(ops_before),
                                       t.window->ops().end());
    EXPECT_EQ(ops, (std::vector<std::string>{"unminimize", "show", "focus"}));
    EXPECT_FALSE(t.window->minimized());
    // The whole route is percent-encoded into one query value: "?" becomes %3F, "=" becomes %3D
    // and "#" becomes %23. Left raw, "#x" would turn into the fragment of the page's own address.
    EXPECT_EQ(t.view("app").evaluated().back(),
              script_for("index.html?__tessarka_route=%2Fapp%2Fsearch%3Fcode%3D1%23x"));
    ASSERT_EQ(t.tabs_changed().size(), events_before + 1);
    EXPECT_EQ(t.tabs_changed().back(),
              R"({"tabs":[{"id":1,"title":"workspace","url":"/app/search?code=1#x"},)"
              R"({"id":7,"title":"example.test","url":"https://example.test/a"}],"activeTabId":1})");

    // Sign-out goes to the account pages; each navigation emits once.
    ASSERT_TRUE(navigate_workspace(t.shell, "/logout").ok());
    EXPECT_EQ(t.view("app").evaluated().back(), script_for("base/index.html?__tessarka_route=%2Flogout"));
    EXPECT_EQ(t.tabs_changed().size(), events_before + 2);
}

TEST(NavigateWorkspace, RefusesWhatSetUpHasNotProvidedAndLeavesTheRecord) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*change)(TabsState&);
        const char* error;
    };
    // The last case removes two things at once and fixes the order of the checks: the main window
    // is reported before the tab strip.
    const Case cases[] = {
        {"no main window", [](TabsState& s) { s.main_window.reset(); }, "main window not available"},
        {"no workspace view", [](TabsState& s) { s.tab_webviews.erase(1); }, "workspace tab missing"},
        {"no tab strip", [](TabsState& s) { s.tabbar_webview.reset(); }, "tabbar not available"},
        {"no main window and no strip",
         [](TabsState& s) {
             s.main_window.reset();
             s.tabbar_webview.reset();
         },
         "main window not available"},
    };
    for (const auto& c : cases) {
        PooledTabs t;
        // Starts on a tab other than the workspace, so a refusal that had already set the active
        // tab to 1 would show in the record comparison.
        t.edit([](TabsState& s) { s.active_tab_id = 5; });
        t.edit(c.change);
        const auto before = t.record();
        const Status st = navigate_workspace(t.shell, "/app/search");
        ASSERT_FALSE(st.ok()) << c.name;
        EXPECT_EQ(st.error(), c.error) << c.name;
        EXPECT_EQ(t.record(), before) << c.name;
        EXPECT_TRUE(t.tabs_changed().empty()) << c.name;
        // The view is looked up through the app, so this works even in the case that erased its
        // handle from the state.
        EXPECT_TRUE(t.view("app").evaluated().empty()) << c.name;
    }
    // Kept out of the table because record() and edit() take the same lock and dereference the
    // result unchecked.
    PooledTabs t;
    testing::poison(t.shell.tabs);
    EXPECT_EQ(navigate_workspace(t.shell, "/app/search").error(), "state poisoned");
}

TEST(NavigateWorkspace, LaterFailuresKeepTheRecordChangeAndSendNoEvent) {
    struct Case {
        const char* operation;
        bool workspace_loaded;  // the UI job ran before the failure
    };
    // The two operations lie on either side of the page load: a failing run_on_ui leaves no script
    // evaluated, while a failing inner_size comes after one was.
    const Case cases[] = {{"app.run_on_ui", false}, {"window.inner_size", true}};
    for (const auto& c : cases) {
        PooledTabs t;
        t.edit([](TabsState& s) { s.active_tab_id = 7; });
        t.app.fail_next(c.operation, "refused here");
        const Status st = navigate_workspace(t.shell, "/app/library");
        ASSERT_FALSE(st.ok()) << c.operation;
        EXPECT_EQ(st.error(), "refused here");
        // The record is not rolled back: the active tab went from 7 to 1 and the new address
        // stays, even though the call failed. The event comes after the failing steps, so none is
        // sent.
        EXPECT_EQ(t.record().active, 1u);
        EXPECT_EQ(t.record().infos.at(1).url, "/app/library");
        EXPECT_EQ(t.view("app").evaluated().size(), c.workspace_loaded ? 1u : 0u) << c.operation;
        EXPECT_TRUE(t.tabs_changed().empty()) << c.operation;
    }
}

TEST(NavigateWorkspace, WithoutATabInfoForTheWorkspaceStillNavigates) {
    PooledTabs t;
    t.edit([](TabsState& s) { s.tab_infos.erase(1); });
    ASSERT_TRUE(navigate_workspace(t.shell, "/app/search").ok());
    // Navigation updates an existing entry but does not create a missing one; the page is loaded
    // all the same.
    EXPECT_TRUE(t.record().infos.empty());
    EXPECT_EQ(t.view("app").evaluated().size(), 1u);
}

TEST(DeepLinks, ALinkWithARouteNavigatesTheWorkspaceAndASecondLaunchRaisesTheWindow) {
    struct Case {
        std::vector<std::string> args;  // of the second launch, program path first
        std::optional<std::string> route;
    };
    // A callback link keeps its query and fragment on the route, so "?code=abc#top" ends up behind
    // /app/search. Another host gives no route, and neither does a valid link followed by a
    // further argument.
    const Case cases[] = {
        {{"/usr/bin/tessarka"}, std::nullopt},
        {{"/usr/bin/tessarka", "tessarka://callback?code=abc#top"}, "/app/search?code=abc#top"},
        {{"/usr/bin/tessarka", "tessarka://callback/logout"}, "/logout"},
        {{"/usr/bin/tessarka", "tessarka://other/x"}, std::nullopt},
        {{"/usr/bin/tessarka", "tessarka://callback?code=1", "--flag"}, std::nullopt},
    };
    for (const auto& c : cases) {
        PooledTabs t;
        // Connects links delivered by the app to the handler under test. The lambda refers to t,
        // which owns the app and so outlives its use.
        t.app.on_deep_link([&t](const std::vector<std::string>& urls) { handle_deep_link(t.shell, urls); });
        // Tab 4 makes the two outcomes differ: a route moves the active tab to 1, no route leaves
        // it at 4.
        t.edit([](TabsState& s) { s.active_tab_id = 4; });
        (void)t.window->minimize();
        handle_second_instance(t.shell, {c.args, "/tmp"});
        // The window is raised and focused for each case, with or without a route.
        EXPECT_FALSE(t.window->minimized());
        EXPECT_TRUE(t.window->focused());
        const auto r = t.record();
        // Without a route the workspace must still hold /app/search, the address PooledTabs starts
        // with.
        EXPECT_EQ(r.infos.at(1).url, c.route.value_or("/app/search")) << c.args.size();
        EXPECT_EQ(r.active, c.route ? 1u : 4u);
        EXPECT_EQ(t.tabs_changed().size(), c.route ? 1u : 0u);
    }
}

}  // namespace
}  // namespace tessarka
