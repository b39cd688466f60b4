#include "context/command_grants.h"

#include <gtest/gtest.h>

#include <string>

namespace tessarka {
namespace {

// Who may call what: web-view label x page x command, in a release and a development build.
TEST(CommandGrants, AdmitsTheProgramsPagesOnly) {
    constexpr std::string_view kLocal = "local";
    struct Case {
        std::string_view command;  // "tessarka:..." or one of the program's own commands
        std::string_view webview;
        std::string_view page;  // kLocal or the page's address
        bool release;
        bool dev;
    };
    const Case cases[] = {
        // Granted built-ins for the program's own pages, in every web view of the audience.
        {"tessarka:event.listen", "app", kLocal, true, true},
        {"tessarka:event.listen", "tabbar", kLocal, true, true},
        {"tessarka:event.listen", "ext4", kLocal, true, true},
        {"tessarka:event.emit", "ext7", kLocal, true, true},
        {"tessarka:window.inner_size", "app", kLocal, true, true},
        // Labels outside the audience.
        {"tessarka:event.listen", "main", kLocal, false, false},
        {"tessarka:event.listen", "xext2", kLocal, false, false},
        {"tessarka:event.listen", "App", kLocal, false, false},
        // Not granted to anyone: setting a window's title, the shell and link facilities.
        {"tessarka:window.set_title", "app", kLocal, false, false},
        {"tessarka:window.minimize", "tabbar", kLocal, false, false},
        {"tessarka:shell.open", "app", kLocal, false, false},
        // An outside web site in a pooled tab is refused everything, built-in or own.
        {"tessarka:event.listen", "ext4", "https://example.com/feeds", false, false},
        {"open_tab", "ext4", "https://example.com/feeds", false, false},
        // The program's own commands from its own pages.
        {"open_tab", "app", kLocal, true, true},
        {"get_local_items", "ext3", kLocal, true, true},
        {"write_frontend_log", "tabbar", kLocal, true, true},
        {"open_tab", "devtools", kLocal, false, false},
        // The loopback development origins: any path and query, only in a development build.
        {"tessarka:window.start_dragging", "tabbar", "http://localhost:9090/shell/tabs.html?x=1#y", false,
         true},
        {"tessarka:window.start_dragging", "splash", "http://localhost:9090/", false, false},
        {"tessarka:event.listen", "app", "http://127.0.0.1:9090", false, true},
        {"tessarka:event.listen", "app", "HTTP://LOCALHOST:9090/", false, true},
        {"open_tab", "app", "http://127.0.0.1:9090/app/search", false, true},
        {"tessarka:window.set_title", "app", "http://127.0.0.1:9090/", false, false},
        // Look-alikes of the development origins.
        {"tessarka:event.listen", "app", "http://127.0.0.1:9091/", false, false},
        {"tessarka:event.listen", "app", "http://127.0.0.1:4002/", false, false},
        {"tessarka:event.listen", "app", "http://127.0.0.1/", false, false},
        {"tessarka:event.listen", "app", "https://127.0.0.1:9090/", false, false},
        {"tessarka:event.listen", "app", "http://127.0.0.1:90900/", false, false},
        {"tessarka:event.listen", "app", "http://127.0.0.1:9090@evil.example/", false, false},
        {"tessarka:event.listen", "app", "http://evil.example/?u=http://127.0.0.1:9090", false, false},
        {"open_tab", "app", "http://127.0.0.1:9090.evil.example/", false, false},
        // A page address that only claims to be local is still remote.
        {"open_tab", "app", "tessarka-app://localhost/index.html", false, false},
    };
    for (bool dev : {false, true}) {
        const CommandGrantTable table(dev);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.command) + " " + std::string(c.webview) + " " + std::string(c.page) +
                         (dev ? " (dev)" : " (release)"));
            const PageContext page =
                c.page == kLocal ? PageContext::local_content() : PageContext::remote(c.page);
            const bool admitted =
                is_builtin_command(c.command)
                    ? !table.check_command_access(c.command, "main", c.webview, page).empty()
                    : table.admits_own_command(c.webview, page);
            EXPECT_EQ(admitted, dev ? c.dev : c.release);
        }
    }
}

TEST(CommandGrants, TableShape) {
    for (bool dev : {false, true}) {
        const CommandGrantTable table(dev);
        EXPECT_EQ(table.grants().size(), 93u);
        EXPECT_TRUE(table.refusals().empty());
        const std::size_t per_set = dev ? 3 : 1;
        std::size_t doubled = 0;
        for (const auto& [name, entries] : table.grants()) {
            ASSERT_TRUE(entries.size() == per_set || entries.size() == 2 * per_set) << name;
            doubled += entries.size() == 2 * per_set;
            for (const auto& e : entries) {
                EXPECT_TRUE(e.window_patterns.empty());
                EXPECT_EQ(e.webview_patterns, (std::vector<std::string>{"app", "ext*", "tabbar"}));
            }
        }
        EXPECT_EQ(doubled, 27u);
        // The entries that admit a call are handed to the command: both copies for a query.
        EXPECT_EQ(table
                      .check_command_access("tessarka:window.is_maximized", "main", "app",
                                            PageContext::local_content())
                      .size(),
                  2u);
    }
    EXPECT_EQ(CommandGrantTable().admits_dev_origins(), kDevBuild);
}

TEST(CommandGrants, RefusalTexts) {
    EXPECT_EQ(command_not_allowed_text("tessarka:window.set_title"),
              "Command tessarka:window.set_title not allowed by ACL");
    EXPECT_EQ(command_not_found_text("no_such_command"), "Command no_such_command not found");
}

}  // namespace
}  // namespace tessarka
