// The update commands' settings, taken from the compiled configuration of the application context.
#pragma once

#include "context/app_context.h"
#include "main/updater.h"

namespace tessarka {

// Version, public key and endpoint list of the build; endpoints parsed by the URL Standard.
UpdaterConfig updater_config_for(const AppContext& context);

}  // namespace tessarka
