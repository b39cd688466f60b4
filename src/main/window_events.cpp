// Placeholder body: relayout on resize and scale change; drops are not handled yet. The main
// window's full event handling replaces this file.
#include "main/window_events.h"

#include "main/shell.h"
#include "main/tab_layout.h"

namespace tessarka {

void handle_main_window_event(Shell& shell, const std::shared_ptr<platform::Window>& window,
                              const platform::WindowEvent& event) {
    if (event.kind != platform::WindowEventKind::Resized && event.kind != platform::WindowEventKind::ScaleFactorChanged)
        return;
    std::shared_ptr<platform::WebView> tabbar;
    std::vector<std::shared_ptr<platform::WebView>> views;
    bool visible = false;
    {
        auto guard = shell.tabs.lock();
        if (!guard.ok()) return;
        tabbar = (*guard)->tabbar_webview;
        visible = (*guard)->tabbar_visible;
        for (const auto& [id, view] : (*guard)->tab_webviews) views.push_back(view);
    }
    if (tabbar) (void)apply_tab_layout(shell.app(), window, tabbar, std::move(views), visible);
}

}  // namespace tessarka
