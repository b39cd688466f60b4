// Whether a local Zotero installation can serve as an import source: its connector on the
// loopback interface, and its database file in the usual places.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "records/answers.h"
#include "services/zotero_import/log.h"
#include "support/result.h"

namespace tessarka::zotero {

// The answer of probe_zotero_availability (its JSON form is records::to_json).
using ZoteroAvailability = records::ZoteroAvailability;

// The exact request the ping sends.
inline constexpr std::string_view kConnectorPingRequest =
    "GET /connector/ping HTTP/1.1\r\nHost: 127.0.0.1:23119\r\nConnection: close\r\n\r\n";

// Limits of the ping. The defaults are those of the program; tests shorten them.
struct ConnectorPingOptions {
    std::string host = "127.0.0.1";
    std::uint16_t port = 23119;
    std::chrono::milliseconds connect_limit{300};
    std::chrono::milliseconds read_limit{500};   // each blocked read
    std::chrono::milliseconds write_limit{500};  // each blocked write
    std::chrono::milliseconds overall_limit{2000};
    std::size_t max_answer_bytes = 64 * 1024;
};

// True when Zotero's connector answers the ping: the whole answer (read until the peer closes)
// is valid UTF-8 and begins with "HTTP/1.1 200" or "HTTP/1.0 200", or contains "Zotero is
// running" or "Zotero Connector Server is Available". Every failure, a time limit running out or
// an answer longer than max_answer_bytes gives false. Writes no log line.
bool ping_zotero_connector(const ConnectorPingOptions& options = {});

// The decision on a complete answer (see above).
bool is_connector_answer(std::string_view answer);

// Raw value of an environment variable; nothing when it is not set.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;
std::optional<std::string> process_env(const char* name);

// With a given path: that path, unchanged, when something exists there (links followed, a folder
// counts), else "provided Zotero database path does not exist". Without: the first existing of
// HOME/Zotero/zotero.sqlite, HOME/Library/Application Support/Zotero/zotero.sqlite and
// APPDATA/Zotero/zotero.sqlite (a variable that is unset or not valid UTF-8 adds no candidate),
// else "unable to locate Zotero database automatically". Each failure writes its log line.
Result<std::filesystem::path> resolve_zotero_db_path(const std::optional<std::string>& given_path,
                                                     const LogSink& log, const EnvLookup& env = process_env);

struct ZoteroProbeOptions {
    ConnectorPingOptions ping;
    EnvLookup env = process_env;
};

// Body of the probe_zotero_availability command: takes the wall clock (support/time) as the time of
// the check, then pings the connector and searches the database on two threads at once and waits
// for both. Never fails: a check that ends with an exception counts as negative. Throws only when
// a thread cannot be started (after joining the one already running).
ZoteroAvailability probe_zotero_availability(const LogSink& log, const ZoteroProbeOptions& options = {});

}  // namespace tessarka::zotero
