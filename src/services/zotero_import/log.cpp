/*
 * Builds the prefixed line only when a sink is set, then passes it once.
 */
#include "services/zotero_import/log.h"

#include <string>

namespace tessarka::zotero {

void log_zotero_import(std::string_view text, const LogSink& log) {
    if (!log) return;
    std::string line = "[zotero-import] ";
    line += text;
    log(line);
}

}  // namespace tessarka::zotero
