// The marker script that every web view of the main window starts with: it tells the pages that
// they run inside the desktop shell (`isTessarkaDesktop`) and adds the root class "os-win", by
// which the workspace's stylesheet picks its fonts. The tab strip carries it alone; the workspace
// and pooled tab scripts (tab_meta.h) begin with it.
#pragma once

#include <string_view>

namespace tessarka {

inline constexpr std::string_view DESKTOP_MARKER_SCRIPT =
    "\n"
    "window.isTessarkaDesktop = true;\n"
    "try {\n"
    "  var html = document && document.documentElement;\n"
    "  if (html && html.classList) html.classList.add(\"os-win\");\n"
    "} catch (_) {}\n";

}  // namespace tessarka
