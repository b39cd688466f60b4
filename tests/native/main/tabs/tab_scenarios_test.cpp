// The tab manager end to end on the headless platform: the real set-up hook, the permission
// check, the dispatcher and the handlers, driven by page calls, page emits, deep links and second
// launches.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "main/app_url.h"
#include "main/navigation.h"
#include "support/json_writer.h"
#include "tests/native/main/shell_test_util.h"
#include "tests/native/main/tab_views.h"

namespace tessarka {
namespace {

using platform::Answer;
using platform::CommandBody;

// Runs the real start in its constructor, so every test begins with the set-up done. A failed
// start is only noted with EXPECT, because the ASSERT macros return from the function and cannot
// be used in a constructor.
struct Desktop : testing::ShellApp {
    explicit Desktop(std::vector<std::string> args = {"/usr/bin/tessarka"}) : ShellApp(std::move(args)) {
        const Status started = start();
        EXPECT_TRUE(started.ok()) << started.error();
    }

    Answer call(const std::string& label, const std::string& command, const std::string& args) {
        // The qualified name is needed because this three-argument call hides the one in the base.
        // The label says which web view makes the call, and the permission check depends on it.
        return ShellApp::call({.label = label, .command = command, .body = CommandBody::json(args)});
    }
    // Opens come from the workspace page and closes from the tab strip. The address is escaped as
    // a JSON string, so one with a newline in it still makes valid arguments.
    Answer open(const std::string& url) { return call("app", "open_tab", R"({"url":)" + json(url) + "}"); }
    Answer close(std::uint32_t id) {
        return call("tabbar", "close_tab", R"({"tabId":)" + std::to_string(id) + "}");
    }
    static std::string json(const std::string& text) { return json_string_literal(text); }

    std::vector<std::string> shown() const { return testing::shown_tab_views(*app); }
    std::vector<std::string> tabs_changed() const { return testing::tabs_changed_payloads(*app); }
};

// The answer of a command that succeeds without a result.
const Answer kNull{true, "null"};

std::string blank_script() {
    return navigation_script("tessarka-app://localhost/shell/blank.html");
}

TEST(TabScenario, SixTabsOpenFromThePoolAndASeventhIsRefused) {
    Desktop d;
    // Set-up sends one snapshot of its own, so later counts start from 1, not 0.
    ASSERT_EQ(d.tabs_changed().size(), 1u);
    // The pool hands out its highest free id first: 7 for the first open, down to 2 for the sixth.
    for (int id = 7; id >= 2; --id) {
        EXPECT_EQ(d.open("https://example.test/" + std::to_string(id)), (Answer{true, std::to_string(id)}));
    }
    const std::size_t events = d.tabs_changed().size();
    EXPECT_EQ(d.open("https://example.test/8"), (Answer{false, "No available preallocated tabs on Windows"}));
    EXPECT_EQ(d.tabs_changed().size(), events);
    // Tabs are listed in the order they were opened, not by id, and the last one opened is active.
    EXPECT_EQ(d.tabs_changed().back(),
              R"({"tabs":[{"id":1,"title":"workspace","url":"/app/search"},)"
              R"({"id":7,"title":"example.test","url":"https://example.test/7"},)"
              R"({"id":6,"title":"example.test","url":"https://example.test/6"},)"
              R"({"id":5,"title":"example.test","url":"https://example.test/5"},)"
              R"({"id":4,"title":"example.test","url":"https://example.test/4"},)"
              R"({"id":3,"title":"example.test","url":"https://example.test/3"},)"
              R"({"id":2,"title":"example.test","url":"https://example.test/2"}],"activeTabId":2})");
    EXPECT_EQ(d.shown(), std::vector<std::string>{"ext2"});

    // Closing one frees exactly that view for the next open.
    EXPECT_EQ(d.close(4), kNull);
    // All other pooled ids are still in use, so 4 is the only one that can come back.
    EXPECT_EQ(d.open("https://example.test/again"), (Answer{true, "4"}));
}

TEST(TabScenario, AnAddressAlreadyShownIsReusedAcrossFragmentsBlanksAndTheDevServer) {
    Desktop d;
    EXPECT_EQ(d.open("https://example.test/a#x"), (Answer{true, "7"}));
    EXPECT_EQ(d.open("/en/scholar-search?q=1"), (Answer{true, "6"}));
    // Trimmed and without its fragment, this is the address already open in tab 7.
    EXPECT_EQ(d.open("  https://example.test/a#y\n"), (Answer{true, "7"}));
    // An address on the local development server counts by its route alone, here
    // `/en/scholar-search?q=1`, which tab 6 already shows.
    EXPECT_EQ(d.open("http://127.0.0.1:9090/en/scholar-search?q=1"), (Answer{true, "6"}));
    EXPECT_EQ(d.open("/app/search"), (Answer{true, "1"}));
    // One script each for ext7 and ext6 means that reuse only switches tabs. Navigating again
    // would reload the page and lose its state.
    EXPECT_EQ(d.view("ext7").evaluated().size(), 1u);
    // The route travels percent-encoded in one query parameter: `/` becomes %2F, `?` becomes %3F
    // and `=` becomes %3D, so its own query does not mix with the outer one.
    EXPECT_EQ(d.view("ext6").evaluated(),
              std::vector<std::string>{
                  navigation_script("tessarka-app://localhost/en/"
                                    "scholar-search.html?__tessarka_route=%2Fen%2Fscholar-search%3Fq%3D1")});
    EXPECT_EQ(d.shown(), std::vector<std::string>{"app"});
}

TEST(TabScenario, ClosingParksTheViewOnTheBlankPageAndReopeningReusesIt) {
    Desktop d;
    EXPECT_EQ(d.open("https://example.test/a"), (Answer{true, "7"}));
    EXPECT_EQ(d.close(7), kNull);
    // The view is hidden but not destroyed; loading the blank page replaces the closed tab's page.
    EXPECT_EQ(d.view("ext7").evaluated().back(), blank_script());
    EXPECT_FALSE(d.view("ext7").visible());
    EXPECT_EQ(d.shown(), std::vector<std::string>{"app"});
    EXPECT_EQ(d.tabs_changed().back(),
              R"({"tabs":[{"id":1,"title":"workspace","url":"/app/search"}],"activeTabId":1})");

    // The order of the checks shows here. Tab 7 is already closed, yet the answer is about the
    // last tab, so that check comes before any for an unknown id. Tab 1 is both the last tab and
    // the workspace, and the workspace answer wins.
    EXPECT_EQ(d.close(7), (Answer{false, "Cannot close the last tab"}));
    EXPECT_EQ(d.close(1), (Answer{false, "Cannot close the workspace tab"}));
    EXPECT_EQ(d.open("https://example.test/b"), (Answer{true, "7"}));
    // The new address is run after the blank page's script; in the other order the reopened tab
    // would end up blank.
    EXPECT_EQ(d.view("ext7").evaluated().back(), navigation_script("https://example.test/b"));
    EXPECT_EQ(d.call("tabbar", "switch_tab", R"({"tabId":1})"), kNull);
    EXPECT_EQ(d.shown(), std::vector<std::string>{"app"});
}

TEST(TabScenario, ADeepLinkWhileAnotherTabIsActiveBringsTheWorkspaceBack) {
    Desktop d;
    EXPECT_EQ(d.open("https://example.test/a"), (Answer{true, "7"}));
    // The link's query and fragment are carried over to the route `/app/search`. Its `#` must be
    // encoded as %23, or `top` would become the fragment of the outer address and drop out of the
    // route.
    d.app->simulate_deep_link({"tessarka://callback?code=abc&state=s#top"});
    EXPECT_EQ(d.shown(), std::vector<std::string>{"app"});
    EXPECT_EQ(d.view("app").evaluated().back(),
              navigation_script("tessarka-app://localhost/index.html?__tessarka_route="
                                "%2Fapp%2Fsearch%3Fcode%3Dabc%26state%3Ds%23top"));
    // The workspace's stored address now includes the query and fragment, while its title stays.
    // Tab 7 remains open and only loses its place as the active tab.
    EXPECT_EQ(d.tabs_changed().back(),
              R"({"tabs":[{"id":1,"title":"workspace","url":"/app/search?code=abc&state=s#top"},)"
              R"({"id":7,"title":"example.test","url":"https://example.test/a"}],"activeTabId":1})");
}

TEST(TabScenario, ASecondLaunchWithADeepLinkSignsOutAndRaisesTheWindow) {
    Desktop d;
    EXPECT_EQ(d.open("https://example.test/a"), (Answer{true, "7"}));
    auto window = d.app->headless_window("main");
    (void)window->minimize();
    // The window is minimized beforehand, so the checks below can tell that the launch restored it
    // and gave it focus.
    d.app->simulate_second_launch({{"/usr/bin/tessarka", "tessarka://callback/logout"}, "/home"});
    EXPECT_FALSE(window->minimized());
    EXPECT_TRUE(window->focused());
    EXPECT_EQ(d.shown(), std::vector<std::string>{"app"});
    // The logout route is served by `/base/index.html`, not by the `/index.html` that the search
    // route uses.
    EXPECT_EQ(d.view("app").evaluated().back(),
              navigation_script("tessarka-app://localhost/base/index.html?__tessarka_route=%2Flogout"));

    // Taken after the first launch has been handled, so that its own snapshots are not counted
    // against the second.
    const std::size_t events = d.tabs_changed().size();
    d.app->simulate_second_launch({{"/usr/bin/tessarka"}, "/home"});
    EXPECT_EQ(d.tabs_changed().size(), events) << "no deep link, no navigation";
}

TEST(TabScenario, ALaunchDeepLinkIsTheWorkspacesFirstRoute) {
    Desktop d({"/usr/bin/tessarka", "tessarka://callback?code=abc#top"});
    // The route is already in the address the view currently has, so the start does not pass
    // through the plain search page first.
    EXPECT_EQ(d.view("app").current_url(),
              "tessarka-app://localhost/index.html?__tessarka_route=%2Fapp%2Fsearch%3Fcode%3Dabc%23top");
    // front() is the very first snapshot, which shows that the record held the link's route before
    // anything was sent.
    EXPECT_EQ(d.tabs_changed().front(),
              R"({"tabs":[{"id":1,"title":"workspace","url":"/app/search?code=abc#top"}],"activeTabId":1})");
}

TEST(TabScenario, OnlyOwnPagesRetitleTheirOwnTab) {
    Desktop d;
    EXPECT_EQ(d.open("https://example.test/a"), (Answer{true, "7"}));
    EXPECT_EQ(d.open("/en/scholar-search"), (Answer{true, "6"}));
    // ext7 now shows an outside page and ext6 one served from the app's own scheme; the answers
    // below turn on that difference.
    d.app->simulate_page_load("ext7", "https://example.test/a", platform::PageLoadEvent::Started);
    d.app->simulate_page_load("ext6", "tessarka-app://localhost/en/scholar-search.html",
                              platform::PageLoadEvent::Started);
    const std::size_t events = d.tabs_changed().size();

    // An outside page cannot emit at all.
    auto outside = d.app->simulate_page_emit(
        "ext7", "tessarka-tab-meta", R"({"label":"ext7","title":"Spoofed","url":"https://evil.test/"})");
    // This emit is refused at the permission check and the page is told so.
    EXPECT_EQ(outside->answer(), (Answer{false, "Command tessarka:event.emit not allowed by ACL"}));
    // An own page reporting for another tab is dropped.
    auto other =
        d.app->simulate_page_emit("tabbar", "tessarka-tab-meta", R"({"label":"ext6","title":"Spoofed"})");
    // The emit itself is allowed and answers null. The report is dropped without an error, so only
    // the unchanged event count reveals it.
    EXPECT_EQ(other->answer(), kNull);
    EXPECT_EQ(d.tabs_changed().size(), events);

    // The own page's report for itself goes through.
    auto own = d.app->simulate_page_emit(
        "ext6", "tessarka-tab-meta",
        R"({"label":"ext6","title":"Scholar search","url":"tessarka-app://localhost/en/scholar-search.html"})");
    EXPECT_EQ(own->answer(), kNull);
    ASSERT_EQ(d.tabs_changed().size(), events + 1);
    // The address is stored just as the page reported it, in the app's own scheme, without being
    // turned back into a route.
    EXPECT_EQ(
        d.tabs_changed().back(),
        R"({"tabs":[{"id":1,"title":"workspace","url":"/app/search"},)"
        R"({"id":7,"title":"example.test","url":"https://example.test/a"},)"
        R"({"id":6,"title":"Scholar search","url":"tessarka-app://localhost/en/scholar-search.html"}],"activeTabId":6})");

    // The outside page cannot call the tab commands either.
    EXPECT_EQ(d.call("ext7", "open_tab", R"({"url":"/x"})"),
              (Answer{false, "Command open_tab not allowed by ACL"}));
}

TEST(TabScenario, ArgumentsAreBoundBeforeABodyRuns) {
    struct Case {
        const char* command;
        const char* args;
        const char* error;
    };
    // Binding errors name the argument and the command. A negative number is an integer of the
    // wrong range and so an invalid value, while a string is an invalid type. The last two cases
    // pass a proper string, so they get through binding and the bare error comes from the address
    // check.
    const Case cases[] = {
        {"switch_tab", R"({"tabId":"7"})",
         "invalid args `tabId` for command `switch_tab`: invalid type: string \"7\", expected u32"},
        {"close_tab", R"({})",
         "invalid args `tabId` for command `close_tab`: command close_tab missing required key tabId"},
        {"close_tab", R"({"tabId":-1})",
         "invalid args `tabId` for command `close_tab`: invalid value: integer `-1`, expected u32"},
        {"open_tab", R"({"url":7})",
         "invalid args `url` for command `open_tab`: invalid type: integer `7`, expected a string"},
        {"open_tab", R"({"url":"  "})", "Empty URL"},
        {"open_tab", R"({"url":"http://"})", "Invalid URL: empty host"},
    };
    // One app is enough for all the cases, because a refused call must leave the tabs as they
    // were; the final count, still the 1 from set-up, confirms it.
    Desktop d;
    for (const auto& c : cases) {
        EXPECT_EQ(d.call("app", c.command, c.args), (Answer{false, c.error})) << c.command << " " << c.args;
    }
    EXPECT_EQ(d.tabs_changed().size(), 1u);
}

}  // namespace
}  // namespace tessarka
