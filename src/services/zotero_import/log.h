// Log lines of the Zotero import and probe.
#pragma once

#include <functional>
#include <string_view>

namespace tessarka::zotero {

// Receives finished log messages; the program passes the runtime log's sink, tests collect lines.
using LogSink = std::function<void(std::string_view)>;

// Writes "[zotero-import] " followed by `text` as one message. An empty sink drops the line.
void log_zotero_import(std::string_view text, const LogSink& log);

}  // namespace tessarka::zotero
