// A headless main window with the tab strip, the workspace and the six pooled web views, and a
// Shell whose TabsState holds them the way start-up leaves it: tab 1 open and active, 2..7 free.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "main/shell.h"
#include "main/tabs/tabs_state.h"
#include "platform/headless/headless.h"
#include "tab_views.h"

namespace tessarka::testing {

struct PooledTabs {
    platform::headless::HeadlessApp app{platform::AppOptions{}};
    Shell shell;
    std::shared_ptr<platform::headless::HeadlessWindow> window;
    std::shared_ptr<platform::Window> main;

    PooledTabs() {
        shell.attach(app);
        main = *app.create_window({.label = "main", .size = {1280, 800}});
        window = app.headless_window("main");
        auto tabbar = *main->add_webview({.label = "tabbar", .url = "shell/tabs.html?v=1"});
        auto workspace =
            *main->add_webview({.label = "app", .url = "index.html?__tessarka_route=%2Fapp%2Fsearch"});
        auto guard = shell.tabs.lock();
        TabsState& s = **guard;
        s.main_window = main;
        s.tabbar_webview = tabbar;
        s.tab_webviews[1] = workspace;
        s.tab_infos[1] = {1, "workspace", "/app/search"};
        s.tab_order = {1};
        s.active_tab_id = 1;
        s.tabbar_visible = true;
        for (std::uint32_t id = 2; id <= 7; ++id) {
            auto view =
                *main->add_webview({.label = "ext" + std::to_string(id), .url = "shell/blank.html?v=1"});
            (void)view->hide();
            s.tab_webviews[id] = view;
            s.pooled_tab_ids.push_back(id);
        }
    }
    ~PooledTabs() { shell.detach(); }

    // A copy of the record's lists and values (the handles are left out).
    struct Record {
        std::vector<std::uint32_t> order, pool;
        std::optional<std::uint32_t> active;
        std::map<std::uint32_t, TabInfo> infos;
        std::size_t webviews = 0;
        bool operator==(const Record&) const = default;
    };
    Record record() {
        auto guard = shell.tabs.lock();
        const TabsState& s = **guard;
        return {s.tab_order, s.pooled_tab_ids, s.active_tab_id, s.tab_infos, s.tab_webviews.size()};
    }
    template <typename F>
    void edit(F&& change) {
        auto guard = shell.tabs.lock();
        change(**guard);
    }

    platform::headless::HeadlessWebView& view(const std::string& label) {
        return *app.headless_webview(label);
    }
    std::vector<std::string> shown() const { return shown_tab_views(app); }
    std::vector<std::string> tabs_changed() const { return tabs_changed_payloads(app); }
};

}  // namespace tessarka::testing
