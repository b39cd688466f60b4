// Tab snapshots, their JSON form and get_tabs.
#include "main/tabs/tabs_state.h"

#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "tests/native/main/shell_test_util.h"

namespace tessarka {
namespace {

using platform::headless::HeadlessApp;

TEST(TabsSnapshot, BuiltFromTheRecord) {
    HeadlessApp app{platform::AppOptions{}};
    auto main = *app.create_window({.label = "main"});
    std::map<std::uint32_t, std::shared_ptr<platform::WebView>> views;
    // The record maps ids to web views, so it needs real views, but only their ids reach the
    // snapshot.
    for (std::uint32_t id : {1u, 2u, 3u}) views[id] = *main->add_webview({.label = "v" + std::to_string(id)});

    struct Case {
        const char* name;
        TabsState state;
        const char* json;
    };
    // The list follows tab_order and skips ids without a TabInfo: {3, 9, 1} gives 3 and 1. If that
    // leaves nothing, the web views are listed by ascending id with made-up titles, so order {7}
    // with views 1 to 3 gives `Tab 1` to `Tab 3`. The active id is copied without checking that
    // such a tab exists. The id sent is the one inside the TabInfo, 5 and not the map key 4.
    const Case cases[] = {
        {"default record", {}, R"({"tabs":[],"activeTabId":null})"},
        {"after set-up",
         {.tab_order = {1}, .active_tab_id = 1, .tab_infos = {{1, {1, "workspace", "/app/search"}}}},
         R"({"tabs":[{"id":1,"title":"workspace","url":"/app/search"}],"activeTabId":1})"},
        {"an id without a TabInfo is left out, order kept",
         {.tab_order = {3, 9, 1},
          .active_tab_id = 3,
          .tab_infos = {{1, {1, "workspace", "/"}}, {3, {3, "Paper \"x\"", "https://a.test/p"}}}},
         R"({"tabs":[{"id":3,"title":"Paper \"x\"","url":"https://a.test/p"},{"id":1,"title":"workspace","url":"/"}],"activeTabId":3})"},
        {"web views but no TabInfo for the order",
         {.tab_order = {7}, .tab_webviews = views},
         R"({"tabs":[{"id":1,"title":"Tab 1","url":""},{"id":2,"title":"Tab 2","url":""},{"id":3,"title":"Tab 3","url":""}],"activeTabId":null})"},
        {"active id naming no tab is still sent",
         {.tab_order = {1}, .active_tab_id = 6, .tab_infos = {{1, {1, "workspace", "/app/search"}}}},
         R"({"tabs":[{"id":1,"title":"workspace","url":"/app/search"}],"activeTabId":6})"},
        {"the copy keeps the record's own id",
         {.tab_order = {4}, .tab_infos = {{4, {5, "t", "u"}}}},
         R"({"tabs":[{"id":5,"title":"t","url":"u"}],"activeTabId":null})"},
    };
    for (const auto& c : cases) EXPECT_EQ(tabs_snapshot_json(snapshot_tabs(c.state)), c.json) << c.name;
}

TEST(GetTabs, AnswersNothingAndEmitsTheSnapshot) {
    HeadlessApp app{platform::AppOptions{}};
    TabsStateMutex tabs;
    {
        // The block ends the guard's life before get_tabs is called, since that needs the same
        // lock.
        auto g = tabs.lock();
        (*g)->tab_order = {1};
        (*g)->active_tab_id = 1;
        (*g)->tab_infos[1] = {1, "workspace", "/app/search"};
    }
    const std::string payload =
        R"({"tabs":[{"id":1,"title":"workspace","url":"/app/search"}],"activeTabId":1})";
    ASSERT_TRUE(get_tabs(tabs, app).ok());
    // The command's own answer carries no data; the caller gets the tabs through this event.
    ASSERT_EQ(app.emitted().size(), 1u);
    EXPECT_EQ(app.emitted()[0], std::make_pair(std::string("tabs-changed"), payload));

    app.fail_next("app.emit", "emit refused");
    EXPECT_TRUE(get_tabs(tabs, app).ok()) << "a failed emission is ignored";
    // The refused emission is not recorded, so the count stays at 1.
    EXPECT_EQ(app.emitted().size(), 1u);

    testing::poison(tabs);
    const auto poisoned = get_tabs(tabs, app);
    ASSERT_FALSE(poisoned.ok());
    // Unlike a failed emission, a poisoned lock is reported to the caller, and no snapshot is
    // sent.
    EXPECT_EQ(poisoned.error(), "state poisoned");
    EXPECT_EQ(app.emitted().size(), 1u);
}

}  // namespace
}  // namespace tessarka
