// switch_tab, close_tab and open_tab on the headless window.
#include "main/tabs/tab_commands.h"

#include <gtest/gtest.h>

#include "main/app_url.h"
#include "main/navigation.h"
#include "tests/native/main/pooled_tabs.h"
#include "tests/native/main/shell_test_util.h"

namespace tessarka {
namespace {

using testing::PooledTabs;

// These helpers pass the fixture's state, app and window, so a test varies just the address or the
// id.
Result<std::uint32_t> open(PooledTabs& t, std::string_view url) {
    return open_tab(t.shell.tabs, t.app, t.main, url);
}
Status close(PooledTabs& t, std::uint32_t id) {
    return close_tab(t.shell.tabs, t.app, t.main, id);
}

// The result is dereferenced unchecked, so the argument must be one that packaged_app_url accepts.
std::string own(const char* relative) {
    return *packaged_app_url(relative);
}

// The pool works from its back: with 2 to 7 free, the first open returns 7 and the sixth returns
// 2.
TEST(OpenTab, TakesPooledViewsFromTheEndUntilThePoolIsEmpty) {
    PooledTabs t;
    const auto first = open(t, "https://example.test/1");
    ASSERT_TRUE(first.ok()) << first.error();
    EXPECT_EQ(*first, 7u);
    auto r = t.record();
    EXPECT_EQ(r.order, (std::vector<std::uint32_t>{1, 7}));
    EXPECT_EQ(r.pool, (std::vector<std::uint32_t>{2, 3, 4, 5, 6}));
    EXPECT_EQ(r.active, 7u);
    // The title of an outside address is its host, and the new tab is placed after the workspace
    // and made active.
    EXPECT_EQ(t.tabs_changed().back(),
              R"({"tabs":[{"id":1,"title":"workspace","url":"/app/search"},)"
              R"({"id":7,"title":"example.test","url":"https://example.test/1"}],"activeTabId":7})");
    EXPECT_EQ(t.shown(), std::vector<std::string>{"ext7"});
    EXPECT_EQ(t.view("ext7").bounds(), (platform::LogicalRect{{0, 44}, {1280, 756}}));
    EXPECT_EQ(t.view("tabbar").bounds(), (platform::LogicalRect{{0, 0}, {1280, 44}}));
    // Navigation is a script evaluated in the pooled view. One entry means that the address was
    // loaded once.
    EXPECT_EQ(t.view("ext7").evaluated(),
              std::vector<std::string>{navigation_script("https://example.test/1")});

    for (std::uint32_t expected : {6u, 5u, 4u, 3u, 2u}) {
        const auto id = open(t, "https://example.test/" + std::to_string(expected));
        ASSERT_TRUE(id.ok()) << id.error();
        EXPECT_EQ(*id, expected);
    }
    // Both the record and the event count are taken before the seventh open, to show that a
    // refusal changes nothing and tells the pages nothing.
    const auto full = t.record();
    const std::size_t events = t.tabs_changed().size();
    const auto refused = open(t, "https://example.test/8");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "No available preallocated tabs on Windows");
    EXPECT_EQ(t.record(), full);
    EXPECT_EQ(t.tabs_changed().size(), events);
}

TEST(OpenTab, ReusesATabThatShowsTheSameAddressWithoutReloadingIt) {
    struct Case {
        const char* first;
        const char* again;
    };
    const Case cases[] = {
        {"https://example.test/a", "https://example.test/a"},
        {"https://example.test/a#one", "  https://example.test/a#two\n"},
        {"https://EXAMPLE.test:443/./a", "https://example.test/a"},
        {"/en/scholar-search?q=1", "http://127.0.0.1:9090/en/scholar-search?q=1#x"},
        {"http://127.0.0.1:9090/paper/1", "paper/1"},
    };
    for (const auto& c : cases) {
        PooledTabs t;
        ASSERT_EQ(open(t, c.first).value_or(0), 7u) << c.first;
        // A second tab takes the active place, so that finding the first one again has to switch
        // back to it.
        ASSERT_EQ(open(t, "https://other.test/").value_or(0), 6u);
        const auto before = t.record();
        const auto again = open(t, c.again);
        ASSERT_TRUE(again.ok()) << again.error();
        EXPECT_EQ(*again, 7u) << c.again;
        const auto r = t.record();
        EXPECT_EQ(r.active, 7u);
        EXPECT_EQ(r.infos, before.infos) << "title and url stay";
        EXPECT_EQ(r.pool, before.pool);
        EXPECT_EQ(t.view("ext7").evaluated().size(), 1u) << "not reloaded";
        EXPECT_EQ(t.shown(), std::vector<std::string>{"ext7"});
        // Two opens and one reuse: a reused tab emits its event as well, though nothing is loaded.
        EXPECT_EQ(t.tabs_changed().size(), 3u);
    }
}

TEST(OpenTab, TheWorkspaceTakesPartInTheSearchForAnOpenTab) {
    PooledTabs t;
    // Moves the active id away from the workspace first; otherwise the switch back to 1 could not
    // be seen.
    t.edit([](TabsState& s) { s.active_tab_id = 6; });
    // The fragment is ignored, so "/app/search#top" matches the workspace's stored "/app/search"
    // and no pooled view is taken.
    EXPECT_EQ(open(t, "/app/search#top").value_or(0), 1u);
    EXPECT_EQ(t.record().active, 1u);
    EXPECT_EQ(t.shown(), std::vector<std::string>{"app"});
    EXPECT_TRUE(t.view("app").evaluated().empty());
}

TEST(OpenTab, LoadsAppPathsOnTheOwnOriginAndOutsideAddressesInTheirStandardForm) {
    struct Case {
        const char* url;
        std::string loaded;
        const char* stored;  // the TabInfo's url
        const char* title;
    };
    const Case cases[] = {
        {"app/library", own("index.html?__tessarka_route=%2Fapp%2Flibrary"), "app/library", "New Tab"},
        {" /en/scholar-search ", own("en/scholar-search.html?__tessarka_route=%2Fen%2Fscholar-search"),
         "/en/scholar-search", "Search"},
        {"/assets/a.js?v=2#x", own("assets/a.js?v=2#x"), "/assets/a.js?v=2#x", "New Tab"},
        {"/logout?next=1", own("base/index.html?__tessarka_route=%2Flogout"), "/logout?next=1", "New Tab"},
        {"https://WWW.Example.TEST:443/a/../b#frag", "https://www.example.test/b#frag",
         "https://WWW.Example.TEST:443/a/../b#frag", "WWW.Example.TEST"},
        {"https://Site.TEST:443/agents/kestrin?x=\"1\"#f", "https://Site.TEST:443/agents/kestrin?x=\"1\"#f",
         "https://Site.TEST:443/agents/kestrin?x=\"1\"#f", "Site.TEST"},
        {"http://127.0.0.1:9090/x?next=/agents/literature-matrix",
         "http://127.0.0.1:9090/x?next=/agents/literature-matrix",
         "http://127.0.0.1:9090/x?next=/agents/literature-matrix", "127.0.0.1"},
        {"https://example.test/a\\b\"c", "https://example.test/a/b%22c", "https://example.test/a\\b\"c",
         "example.test"},
        {"HTTPS://example.test/x", own("HTTPS://example.test/x"), "HTTPS://example.test/x", "example.test"},
    };
    for (const auto& c : cases) {
        PooledTabs t;
        const auto id = open(t, c.url);
        ASSERT_TRUE(id.ok()) << c.url << ": " << id.error();
        EXPECT_EQ(t.view("ext7").evaluated(), std::vector<std::string>{navigation_script(c.loaded)}) << c.url;
        EXPECT_EQ(t.record().infos.at(7), (TabInfo{7, c.title, c.stored})) << c.url;
    }
}

TEST(OpenTab, RefusalsBeforeATabIsTaken) {
    struct Case {
        const char* url;
        // A plain function pointer, so the lambdas in the table cannot capture; null means that
        // the state stays as the fixture made it.
        void (*change)(TabsState&);
        const char* error;
    };
    // These checks come before an id leaves the pool, so the record must be equal before and
    // after. A missing workspace view refuses the open even though pooled views are free.
    const Case cases[] = {
        {"", nullptr, "Empty URL"},
        {" \n\t", nullptr, "Empty URL"},
        {"http://", nullptr, "Invalid URL: empty host"},
        {"https://127.0.0.1:99999/", nullptr, "Invalid URL: invalid port number"},
        {"/x", [](TabsState& s) { s.tab_webviews.erase(1); }, "workspace tab missing"},
        {"/x", [](TabsState& s) { s.pooled_tab_ids.clear(); }, "No available preallocated tabs on Windows"},
    };
    for (const auto& c : cases) {
        PooledTabs t;
        if (c.change) t.edit(c.change);
        const auto before = t.record();
        const auto id = open(t, c.url);
        ASSERT_FALSE(id.ok()) << c.url;
        EXPECT_EQ(id.error(), c.error);
        EXPECT_EQ(t.record(), before) << c.url;
        EXPECT_TRUE(t.tabs_changed().empty()) << c.url;
    }
    // Kept out of the table, which reads the record around each call; for a poisoned state the
    // error alone is checked.
    PooledTabs t;
    testing::poison(t.shell.tabs);
    EXPECT_EQ(open(t, "/x").error(), "state poisoned");
}

TEST(OpenTab, RefusalsAfterATabIsTakenKeepWhatWasRegistered) {
    {
        // The id is removed from the pool before its view is looked up, so this failure falls
        // between leaving the pool and joining the open tabs.
        PooledTabs t;
        t.edit([](TabsState& s) { s.tab_webviews.erase(7); });
        EXPECT_EQ(open(t, "/x").error(), "Pooled tab webview missing");
        const auto r = t.record();
        EXPECT_EQ(r.pool, (std::vector<std::uint32_t>{2, 3, 4, 5, 6})) << "the id is gone from the pool";
        EXPECT_EQ(r.order, std::vector<std::uint32_t>{1});
    }
    struct Case {
        void (*change)(PooledTabs&);
        const char* error;
    };
    // Both failures come after the tab is registered and made active. The error is returned
    // without undoing that, and neither the navigation nor the event takes place.
    const Case cases[] = {
        {[](PooledTabs& t) { t.edit([](TabsState& s) { s.tabbar_webview.reset(); }); },
         "tabbar not available"},
        {[](PooledTabs& t) { t.app.fail_next("app.run_on_ui", "the event loop is gone"); },
         "the event loop is gone"},
    };
    for (const auto& c : cases) {
        PooledTabs t;
        c.change(t);
        EXPECT_EQ(open(t, "/x").error(), c.error);
        const auto r = t.record();
        EXPECT_EQ(r.order, (std::vector<std::uint32_t>{1, 7}));
        EXPECT_EQ(r.active, 7u);
        EXPECT_TRUE(t.view("ext7").evaluated().empty());
        EXPECT_TRUE(t.tabs_changed().empty());
    }
}

TEST(OpenTab, FailuresInsideTheViewWorkAreDropped) {
    struct Case {
        const char* operation;
        const char* label;
    };
    // Once the view work runs on the UI side, its errors no longer reach the caller of open_tab.
    // This differs from close_tab, which returns a failed "window.inner_size", and from
    // switch_tab, which returns a failed "window.scale_factor".
    const Case cases[] = {
        {"window.inner_size", ""},  // no placement; still shown and navigated
        {"webview.eval", "ext7"},   // the navigation itself
        {"webview.show", "ext7"},
        {"app.emit", ""},
    };
    for (const auto& c : cases) {
        PooledTabs t;
        t.app.fail_next(c.operation, "dropped", c.label);
        EXPECT_EQ(open(t, "https://example.test/").value_or(0), 7u) << c.operation;
        EXPECT_EQ(t.record().active, 7u);
    }
}

TEST(OpenTab, AStoredAddressWithoutAKeyIsNeverReused) {
    PooledTabs t;
    ASSERT_EQ(open(t, "https://example.test/").value_or(0), 7u);
    // The bracket is not closed, so the stored text is no valid address and yields nothing to
    // compare with. Tab 7 is then passed over although it was opened with the very address asked
    // for next, and view 6 is taken.
    t.edit([](TabsState& s) { s.tab_infos[7].url = "http://[::1"; });
    EXPECT_EQ(open(t, "https://example.test/").value_or(0), 6u);
    // The leading slash makes this an app path, so it is not refused as an invalid address; it
    // matches no tab and takes view 5.
    EXPECT_EQ(open(t, "/http://[::1").value_or(0), 5u);
}

TEST(SwitchTab, StoresAnyIdShowsItsViewAndEmits) {
    struct Case {
        std::uint32_t id;
        std::vector<std::string> shown;
    };
    // The id is stored without checking that such a tab exists. For 42 and 0 there is no view to
    // show, and all the others are hidden, the workspace too.
    const Case cases[] = {{1, {"app"}}, {7, {"ext7"}}, {42, {}}, {0, {}}};
    for (const auto& c : cases) {
        PooledTabs t;
        ASSERT_EQ(open(t, "https://example.test/").value_or(0), 7u);
        ASSERT_TRUE(switch_tab(t.shell.tabs, t.app, t.main, c.id).ok());
        EXPECT_EQ(t.record().active, c.id);
        EXPECT_EQ(t.shown(), c.shown) << c.id;
        // One event from the open and one from the switch.
        ASSERT_EQ(t.tabs_changed().size(), 2u);
        EXPECT_TRUE(t.tabs_changed().back().ends_with(",\"activeTabId\":" + std::to_string(c.id) + "}"));
    }
}

TEST(SwitchTab, Refusals) {
    struct Case {
        void (*change)(PooledTabs&);
        const char* error;
        // Empty for the poisoned state, where the active id is not read back.
        std::optional<std::uint32_t> active;
    };
    // The active id is written before the strip is looked up and the views are laid out, so 3
    // remains stored after each of the later failures.
    const Case cases[] = {
        {[](PooledTabs& t) { testing::poison(t.shell.tabs); }, "state poisoned", std::nullopt},
        {[](PooledTabs& t) { t.edit([](TabsState& s) { s.tabbar_webview.reset(); }); },
         "tabbar not available", 3},
        {[](PooledTabs& t) { t.app.fail_next("app.run_on_ui", "gone"); }, "gone", 3},
        {[](PooledTabs& t) { t.app.fail_next("window.scale_factor", "no scale"); }, "no scale", 3},
    };
    for (const auto& c : cases) {
        PooledTabs t;
        c.change(t);
        const Status st = switch_tab(t.shell.tabs, t.app, t.main, 3);
        ASSERT_FALSE(st.ok());
        EXPECT_EQ(st.error(), c.error);
        if (c.active) {
            EXPECT_EQ(t.record().active, c.active);
        }
        EXPECT_TRUE(t.tabs_changed().empty()) << c.error;
    }
}

TEST(CloseTab, ReturnsPooledViewsAndPicksTheWorkspaceForAClosedActiveTab) {
    struct Case {
        const char* name;
        int opens;  // tabs opened after set-up: 7, 6, ...
        std::uint32_t active;
        std::uint32_t close;
        std::vector<std::uint32_t> order, pool;
        std::optional<std::uint32_t> active_after;
        std::vector<std::string> shown;
    };
    // In "an inactive tab" the opens take 7 and 6; closing 7 gives the pool {2, 3, 4, 5, 7} and
    // leaves {1, 6} open. An id that is free already, above the pool or 0 changes neither list,
    // and the close still succeeds. If the closed id was the active one, even 42, the active tab
    // falls back to 1.
    const Case cases[] = {
        {"the only other tab", 1, 7, 7, {1}, {2, 3, 4, 5, 6, 7}, 1, {"app"}},
        {"an inactive tab", 2, 1, 7, {1, 6}, {2, 3, 4, 5, 7}, 1, {"app"}},
        {"the active last tab", 2, 6, 6, {1, 7}, {2, 3, 4, 5, 6}, 1, {"app"}},
        {"the active tab keeps an inactive one", 2, 6, 7, {1, 6}, {2, 3, 4, 5, 7}, 6, {"ext6"}},
        {"an id that is free already", 1, 7, 6, {1, 7}, {2, 3, 4, 5, 6}, 7, {"ext7"}},
        {"an id above the pool", 1, 7, 42, {1, 7}, {2, 3, 4, 5, 6}, 7, {"ext7"}},
        {"an id above the pool that is active", 1, 42, 42, {1, 7}, {2, 3, 4, 5, 6}, 1, {"app"}},
        {"id 0", 1, 7, 0, {1, 7}, {2, 3, 4, 5, 6}, 7, {"ext7"}},
    };
    for (const auto& c : cases) {
        PooledTabs t;
        // Each address is different, because a repeated one would reuse the open tab and take no
        // view from the pool.
        for (int i = 0; i < c.opens; ++i)
            ASSERT_TRUE(open(t, "https://example.test/" + std::to_string(i)).ok());
        // Sets the active id directly, without touching the views. What is shown at the end is
        // therefore the work of the close.
        t.edit([&](TabsState& s) { s.active_tab_id = c.active; });
        const std::size_t events = t.tabs_changed().size();
        const Status st = close(t, c.close);
        ASSERT_TRUE(st.ok()) << c.name << ": " << st.error();
        const auto r = t.record();
        EXPECT_EQ(r.order, c.order) << c.name;
        EXPECT_EQ(r.pool, c.pool) << c.name;
        EXPECT_EQ(r.active, c.active_after) << c.name;
        // Closing hides a view and keeps it, so all seven remain in the map.
        EXPECT_EQ(r.webviews, 7u) << c.name;
        EXPECT_FALSE(r.infos.contains(c.close)) << c.name;
        EXPECT_EQ(t.shown(), c.shown) << c.name;
        // A close that removes nothing emits an event as well.
        EXPECT_EQ(t.tabs_changed().size(), events + 1) << c.name;
    }
}

TEST(CloseTab, ParksTheViewOnTheBlankPageAndTheNextOpenReusesIt) {
    PooledTabs t;
    ASSERT_EQ(open(t, "https://example.test/a").value_or(0), 7u);
    ASSERT_TRUE(close(t, 7).ok());
    // The closed tab's view is sent to the blank page, so the old page does not stay loaded behind
    // the hidden view.
    EXPECT_EQ(t.view("ext7").evaluated().back(),
              navigation_script("tessarka-app://localhost/shell/blank.html"));
    EXPECT_FALSE(t.view("ext7").visible());
    EXPECT_EQ(t.tabs_changed().back(),
              R"({"tabs":[{"id":1,"title":"workspace","url":"/app/search"}],"activeTabId":1})");
    // View 7 is at the end of the pool again and so is the next one taken, with a fresh entry for
    // the new address.
    EXPECT_EQ(open(t, "https://example.test/b").value_or(0), 7u);
    EXPECT_EQ(t.record().infos.at(7).url, "https://example.test/b");

    // A second close of the same tab leaves the pool without a duplicate.
    ASSERT_EQ(open(t, "https://example.test/c").value_or(0), 6u);
    ASSERT_TRUE(close(t, 7).ok());
    ASSERT_TRUE(close(t, 7).ok());
    // A doubled 7 would hand the same view to two tabs. The two opens below show that it is given
    // out once: first 7, then 5.
    EXPECT_EQ(t.record().pool, (std::vector<std::uint32_t>{2, 3, 4, 5, 7}));
    EXPECT_EQ(open(t, "https://example.test/d").value_or(0), 7u);
    EXPECT_EQ(open(t, "https://example.test/e").value_or(0), 5u);
}

TEST(CloseTab, Refusals) {
    struct Case {
        const char* name;
        void (*change)(PooledTabs&);
        std::uint32_t close;
        const char* error;
        // Tells refusals made before the state is edited from failures that come after it, which
        // leave the edit in place.
        bool record_changed;
    };
    const Case cases[] = {
        {"the workspace", nullptr, 1, "Cannot close the workspace tab", false},
        {"poisoned", [](PooledTabs& t) { testing::poison(t.shell.tabs); }, 7, "state poisoned", false},
        {"the last tab", [](PooledTabs& t) { (void)close(t, 7); }, 5, "Cannot close the last tab", false},
        {"no tab strip", [](PooledTabs& t) { t.edit([](TabsState& s) { s.tabbar_webview.reset(); }); }, 7,
         "tabbar not available", true},
        {"no workspace view", [](PooledTabs& t) { t.edit([](TabsState& s) { s.tab_webviews.erase(1); }); }, 7,
         "workspace tab missing", true},
        {"refused UI job", [](PooledTabs& t) { t.app.fail_next("app.run_on_ui", "gone"); }, 7, "gone", true},
        {"layout", [](PooledTabs& t) { t.app.fail_next("window.inner_size", "no size"); }, 7, "no size",
         true},
    };
    for (const auto& c : cases) {
        PooledTabs t;
        ASSERT_EQ(open(t, "https://example.test/").value_or(0), 7u);
        if (c.change) c.change(t);
        // Counted after the case's change, since the change may itself close a tab and emit an
        // event.
        const std::size_t events = t.tabs_changed().size();
        const bool poisoned = t.shell.tabs.is_poisoned();
        // A poisoned state gets an empty record as a placeholder, and the loop skips the
        // comparison for it below.
        const auto before = poisoned ? PooledTabs::Record{} : t.record();
        const Status st = close(t, c.close);
        ASSERT_FALSE(st.ok()) << c.name;
        EXPECT_EQ(st.error(), c.error) << c.name;
        EXPECT_EQ(t.tabs_changed().size(), events) << c.name;
        if (poisoned) continue;
        EXPECT_EQ(t.record() != before, c.record_changed) << c.name;
    }
}

}  // namespace
}  // namespace tessarka
