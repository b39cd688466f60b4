// The initialization scripts of the tab web views and the listener of their title/address
// reports ("tessarka-tab-meta"), which keeps the TabInfo of each tab up to date.
#pragma once

#include <string>
#include <string_view>

#include "platform/events.h"

namespace tessarka {

class Shell;

inline constexpr std::string_view kTabMetaEvent = "tessarka-tab-meta";

// The workspace web view's script for `label`: the desktop marker, then the reporter of title and
// route.
std::string app_tab_init_script(std::string_view label);

// A pooled tab web view's script for `label`: the desktop marker, the flag that keeps the pages'
// window-open bridge off, then the reporter of title and address.
std::string external_tab_init_script(std::string_view label);

// Listener of "tessarka-tab-meta" (installed on the main window by the set-up hook; delivered on
// the UI thread with the emitting web view's label in `event.source_label`).
void handle_tab_meta(Shell& shell, const platform::Event& event);

}  // namespace tessarka
