// The desktop journey program: the product itself (start-up, shell, dispatcher, GTK backend),
// embedding the page folder built by tests/e2e/lib/build-e2e-web.mjs, whose workspace talks to
// the loopback stand-in service and sign-in provider. Run by the desktop journeys under Xvfb.
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "context/app_context.h"
#include "main/app_main.h"
#include "platform/gtk/gtk.h"

namespace tessarka::embedded {
extern const EmbeddedFileData e2e_web_files;  // generated from the e2e page folder at build time
}

int main(int argc, char** argv) {
    tessarka::AppMainOptions options;
    options.args.assign(argv, argv + argc);
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd) != nullptr) options.working_dir = cwd;
    options.make_app = tessarka::platform::gtk::make_gtk_app;
    options.make_context = [] { return tessarka::app_context_with_files(tessarka::embedded::e2e_web_files); };
    return tessarka::app_main(options);
}
