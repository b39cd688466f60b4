// The main window's event handler: resizes and scale changes lay the views out again; native
// file drops reach the pages.
#pragma once

#include <memory>

#include "platform/window.h"

namespace tessarka {

class Shell;

// Called on the UI thread for every event of the main window (installed by the set-up hook).
void handle_main_window_event(Shell& shell, const std::shared_ptr<platform::Window>& window,
                              const platform::WindowEvent& event);

}  // namespace tessarka
