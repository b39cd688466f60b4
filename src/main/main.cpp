// The product: the desktop shell on the GTK backend.
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "main/app_main.h"
#include "main/gtk_factory.h"

int main(int argc, char** argv) {
    tessarka::AppMainOptions options;
    options.args.assign(argv, argv + argc);
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd) != nullptr) options.working_dir = cwd;
    options.make_app = tessarka::platform::gtk::make_gtk_app;
    return tessarka::app_main(options);
}
