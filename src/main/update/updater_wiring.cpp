/*
 * Passes the context's compiled configuration to compiled_updater_config, adding nothing.
 */
#include "main/update/updater_wiring.h"

namespace tessarka {

UpdaterConfig updater_config_for(const AppContext& context) {
    return compiled_updater_config(context.config());
}

}  // namespace tessarka
