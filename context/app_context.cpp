/*
 * Assembles the application context from the compiled configuration, the package description, a
 * default-built grant table and a table over the given embedded files. app_context() passes the
 * generated web pages; another caller can pass its own files and gets the rest unchanged.
 */
#include "context/app_context.h"

namespace tessarka::embedded {
extern const EmbeddedFileData web_files;  // generated from web/dist at build time
}

namespace tessarka {

AppContext::AppContext(CompiledConfig config, EmbeddedFileTable files, PackageInfo package,
                       CommandGrantTable grants)
    : config_(std::move(config)), files_(files), package_(std::move(package)), grants_(std::move(grants)) {}

AppContext app_context_with_files(const EmbeddedFileData& files) {
    CompiledConfig config = compiled_config();
    EmbeddedFileTable table(files);
    PackageInfo package = package_info();
    CommandGrantTable grants;
    return AppContext(std::move(config), table, std::move(package), std::move(grants));
}

AppContext app_context() {
    return app_context_with_files(embedded::web_files);
}

}  // namespace tessarka
