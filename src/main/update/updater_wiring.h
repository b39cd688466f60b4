// The update commands' settings, taken from the compiled configuration of the application context.
#pragma once

#include "context/app_context.h"
#include "main/update/updater.h"

namespace tessarka {

// Version, public key and endpoint-list texts of the build, and the built-in default list
// (compiled_updater_config).
UpdaterConfig updater_config_for(const AppContext& context);

}  // namespace tessarka
