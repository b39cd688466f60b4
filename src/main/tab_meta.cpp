// Placeholder bodies: the marker-only scripts and a listener that changes nothing. The tab
// scripts' reporters and the metadata handling replace this file.
#include "main/tab_meta.h"

#include "main/desktop_marker.h"

namespace tessarka {

std::string app_tab_init_script(std::string_view /*label*/) { return std::string(DESKTOP_MARKER_SCRIPT); }

std::string external_tab_init_script(std::string_view /*label*/) {
    return std::string(DESKTOP_MARKER_SCRIPT) + "window.__TESSARKA_DESKTOP_DISABLE_WINDOW_OPEN_BRIDGE__ = true;\n";
}

void handle_tab_meta(Shell& /*shell*/, const platform::Event& /*event*/) {}

}  // namespace tessarka
