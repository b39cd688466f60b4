// The product's backend: the GTK 3 + WebKitGTK application (defined by tessarka_platform_gtk).
#pragma once

#include <memory>

#include "platform/app.h"
#include "support/result.h"

namespace tessarka::platform::gtk {

// Initialises GTK and WebKit and answers the application, or the reason it cannot be built
// (for example: no display).
Result<std::unique_ptr<App>> make_gtk_app(AppOptions options);

}  // namespace tessarka::platform::gtk
