/*
 * Checks how a tab gets its title and address from what its page reports. The init scripts put the
 * view's label into each page and report under the event name `tessarka-tab-meta`; the payload
 * reader accepts that report in two JSON shapes, and the label leads to a tab id. The handler
 * tests run such reports against a real tab record, where a tab must be open before a report can
 * change it. They also count the snapshots sent, since a report that changes nothing must stay
 * silent.
 */
#include "main/tabs/tab_meta.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <optional>
#include <string>

#include "main/tabs/tab_commands.h"
#include "tests/native/main/pooled_tabs.h"
#include "tests/native/main/shell_test_util.h"
#include "tests/native/temp_dir.h"

namespace tessarka {
namespace {

TEST(ParseTabLabel, MapsTheWorkspaceAndPooledLabels) {
    struct Case {
        const char* label;
        std::optional<std::uint32_t> id;
    };
    // The workspace label stands for id 1; a pooled label is `ext` and a decimal 32-bit number.
    // Leading zeros and a single plus are accepted, so `ext7`, `ext007` and `ext+7` all give 7.
    // 4294967295 is the largest value that fits, and one more is refused instead of wrapping round
    // to 0. Labels are matched exactly, with case, and are not trimmed.
    const Case cases[] = {
        {"app", 1},
        {"ext7", 7},
        {"ext007", 7},
        {"ext+7", 7},
        {"ext0", 0},
        {"ext4294967295", 4294967295u},
        {"ext", std::nullopt},
        {"ext-1", std::nullopt},
        {"ext+", std::nullopt},
        {"ext4294967296", std::nullopt},
        {"ext99999999999999999999", std::nullopt},
        {"ext7 ", std::nullopt},
        {"ext++7", std::nullopt},
        {"App", std::nullopt},
        {" app", std::nullopt},
        {"Ext7", std::nullopt},
        {"ap", std::nullopt},
        {"", std::nullopt},
        {"tabbar", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_tab_label(c.label), c.id) << c.label;
}

TEST(DefaultTabTitle, NamesAPageByItsAddress) {
    struct Case {
        const char* address;
        const char* title;
    };
    const Case cases[] = {
        {"/en/scholar-search", "Search"},
        {"https://example.test/x?next=/scholar-search", "Search"},
        {"/paper/123", "Paper"},
        {"https://example.test/papers", "Paper"},
        {"/app/search", "New Tab"},
        {"", "New Tab"},
        {"https://www.www.example.test:8443/a/b", "example.test"},
        {"https://WWW.Example.test/", "WWW.Example.test"},
        {"file:///etc/hosts", ""},
        {"https://user:pw@example.test/", "user"},
        {"http://www./", ""},
        {"http://127.0.0.1:9090", "127.0.0.1"},
    };
    for (const auto& c : cases) EXPECT_EQ(default_tab_title(c.address), c.title) << c.address;
}

TEST(ReadTabMetaPayload, AcceptsAnObjectOrAThreeElementArray) {
    struct Case {
        const char* json;
        TabMetaPayload payload;
    };
    // A missing key and an explicit null both read as no value. Keys are matched with case and
    // unknown ones are skipped whatever they hold, so `Title` with a number does no harm and the
    // label nested in `extra` is not taken. The array form goes by position: label, title, url.
    const Case cases[] = {
        {R"({"label":"ext3","title":"T","url":"/u"})", {"ext3", "T", "/u"}},
        {R"({"url":null,"label":"app"})", {"app", std::nullopt, std::nullopt}},
        {R"({"label":"app","extra":{"label":1},"Title":5})", {"app", std::nullopt, std::nullopt}},
        {R"(["ext3","A title",null])", {"ext3", "A title", std::nullopt}},
        {" [\"app\", null, \"/x\"] \n", {"app", std::nullopt, "/x"}},
    };
    for (const auto& c : cases) {
        const auto r = read_tab_meta_payload(c.json);
        ASSERT_TRUE(r.ok()) << c.json << ": " << r.error();
        EXPECT_EQ(*r, c.payload) << c.json;
    }
}

TEST(ReadTabMetaPayload, RefusesEverythingElse) {
    // Only the label is required, and it must be a string. A repeated known key is refused even
    // when both values are equal. The array needs exactly three elements, so an absent title or
    // url has to be written there as null. Text after the value and a trailing comma are refused
    // too.
    const char* cases[] = {
        "",
        "null",
        R"("app")",
        R"({"title":"T"})",
        R"({"label":null})",
        R"({"label":1})",
        R"({"label":"app","title":"a","title":"b"})",
        R"({"label":"app","label":"app"})",
        R"({"label":"app","url":7})",
        R"(["app","t"])",
        R"(["app","t","u","v"])",
        R"([null,"t","u"])",
        R"({"label":"app"} x)",
        R"({"label":"app",})",
    };
    for (const char* json : cases) EXPECT_FALSE(read_tab_meta_payload(json).ok()) << json;
}

TEST(TabInitScripts, BeginWithTheMarkerAndCarryTheLabelAsAJsonString) {
    EXPECT_EQ(
        DESKTOP_MARKER_SCRIPT,
        "\nwindow.isTessarkaDesktop = true;\ntry {\n  var html = document && document.documentElement;\n"
        "  if (html && html.classList) html.classList.add(\"os-win\");\n} catch (_) {}\n");
    // The label holds a quote, a backslash and a newline. Each must come out escaped, since a bare
    // quote would end the string literal early and a bare newline would be a syntax error in the
    // script.
    for (const std::string& script :
         {app_tab_init_script("a\"b\\\n"), external_tab_init_script("a\"b\\\n")}) {
        EXPECT_TRUE(script.starts_with(DESKTOP_MARKER_SCRIPT));
        EXPECT_NE(script.find(R"({"label":"a\"b\\\n","event":"tessarka-tab-meta",)"), std::string::npos);
    }
    // The two scripts end differently: the app's carries the name of the query parameter that
    // holds the route, the external one carries null.
    EXPECT_TRUE(app_tab_init_script("app").ends_with(R"("routeKey":"__tessarka_route"});)"));
    EXPECT_TRUE(external_tab_init_script("ext7").ends_with(R"("routeKey":null});)"));
}

// The scripts run in a fake page under Node: what they report, when, and what they leave alone.
TEST(TabInitScripts, ReportTitlesAndAddressesInAPage) {
    // The skip leaves the test body at once, so a machine without Node reports a skipped test and
    // not a failed one.
    if (std::system("node --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "node is not installed";
    testing::TempDir dir;
    // Passing the scripts as files keeps their quotes and newlines away from the shell that popen
    // starts.
    testing::write_file(dir / "app.js", app_tab_init_script("app"));
    testing::write_file(dir / "ext.js", external_tab_init_script("ext7"));
    // Standard error is joined to standard output, so the text shown on a failure includes Node's
    // own error messages.
    const std::string command = std::string("node ") + TESSARKA_SOURCE_DIR +
                                "/tests/native/main/tabs/fixtures/tab_scripts_check.mjs " +
                                (dir / "app.js").string() + " " + (dir / "ext.js").string() + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    // The output is read to its end before pclose, which waits for the child; a child blocked on a
    // full pipe would otherwise never finish. WEXITSTATUS means something only after a normal
    // exit, so WIFEXITED is tested first.
    const int status = ::pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
}

TEST(HandleTabMeta, UpdatesTheReportingTabAndEmitsOnlyOnAChange) {
    struct Case {
        const char* name;
        const char* source;  // the emitting web view
        const char* payload;
        TabInfo tab1, tab7;  // afterwards
        bool emitted;
    };
    const TabInfo ws{1, "workspace", "/app/search"};
    const TabInfo seven{7, "example.test", "https://example.test/a"};
    const Case cases[] = {
        {"title and url, trimmed",
         "ext7",
         R"({"label":"ext7","title":" Hello ","url":"\u3000https://example.test/b "})",
         ws,
         {7, "Hello", "https://example.test/b"},
         true},
        {"a report for another view is dropped", "ext6", R"({"label":"ext7","title":"Hello","url":"/x"})", ws,
         seven, false},
        {"an outside label is dropped", "tabbar", R"({"label":"tabbar","title":"x","url":"/x"})", ws, seven,
         false},
        {"the same as stored", "ext7",
         R"({"label":"ext7","title":"example.test","url":"https://example.test/a"})", ws, seven, false},
        {"blank title falls back on the stored url", "ext7", R"({"label":"ext7","title":" ","url":null})", ws,
         seven, false},
        {"blank title with a paper address",
         "ext7",
         R"({"label":"ext7","title":"\t","url":"/paper/9"})",
         ws,
         {7, "Paper", "/paper/9"},
         true},
        {"blank url keeps the stored one",
         "ext7",
         R"({"label":"ext7","title":"T","url":"  "})",
         ws,
         {7, "T", "https://example.test/a"},
         true},
        {"array form",
         "ext7",
         R"(["ext7","From array",null])",
         ws,
         {7, "From array", "https://example.test/a"},
         true},
        {"workspace title is kept", "app", R"({"label":"app","title":"Search page","url":"/app/search"})", ws,
         seven, false},
        {"workspace url is taken",
         "app",
         R"({"label":"app","title":"Search page","url":"/app/library?x=1"})",
         {1, "workspace", "/app/library?x=1"},
         seven,
         true},
        {"a pooled id without a tab", "ext6", R"({"label":"ext6","title":"New Tab","url":"/x"})", ws, seven,
         false},
        {"duplicate key", "ext7", R"({"label":"ext7","title":"a","title":"b"})", ws, seven, false},
        {"empty payload", "ext7", "", ws, seven, false},
        {"null payload", "ext7", "null", ws, seven, false},
    };
    for (const auto& c : cases) {
        // A fresh shell for each case keeps one report's changes out of the next.
        testing::PooledTabs t;
        // The first tab opened from the pool gets id 7. An error from open_tab turns into 0 and
        // fails the comparison.
        ASSERT_EQ(open_tab(t.shell.tabs, t.app, t.main, "https://example.test/a").value_or(0), 7u);
        // Counted after the open, so that only what the report itself emits is measured.
        const std::size_t events = t.tabs_changed().size();
        handle_tab_meta(t.shell, platform::Event{"tessarka-tab-meta", c.payload, c.source});
        const auto r = t.record();
        EXPECT_EQ(r.infos.at(1), c.tab1) << c.name;
        EXPECT_EQ(r.infos.at(7), c.tab7) << c.name;
        EXPECT_EQ(t.tabs_changed().size(), events + (c.emitted ? 1 : 0)) << c.name;
    }
}

TEST(HandleTabMeta, APoisonedLockDropsTheReport) {
    testing::PooledTabs t;
    testing::poison(t.shell.tabs);
    // On a sound lock this report would change the workspace address and emit, so the empty list
    // shows that it was dropped.
    handle_tab_meta(t.shell, platform::Event{"tessarka-tab-meta", R"({"label":"app","url":"/x"})", "app"});
    EXPECT_TRUE(t.tabs_changed().empty());
}

}  // namespace
}  // namespace tessarka
