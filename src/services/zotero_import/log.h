// Log lines of the Zotero import and probe.
#pragma once

#include <string_view>

#include "support/log_sink.h"

namespace tessarka::zotero {

// Writes "[zotero-import] " followed by `text` as one message. An empty sink drops the line.
void log_zotero_import(std::string_view text, const LogSink& log);

}  // namespace tessarka::zotero
