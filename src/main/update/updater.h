// The self-update: the updater built from the build settings (configure_updater), the feed check
// and the verified download and install, and the bodies of the check_for_update and
// download_and_install_update commands.
//
// The feed is a JSON release document {"version","notes","pub_date","platforms":{"<target>":
// {"url","signature"}}}; the package for Linux is the new executable itself, signed with minisign.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "context/config.h"
#include "main/log.h"
#include "main/update/update_http.h"
#include "main/update/update_install.h"
#include "records/record_fields.h"
#include "support/result.h"
#include "support/url.h"

namespace tessarka {

// Name of the build setting that holds the update public key (it appears in an error text).
inline constexpr std::string_view kUpdatePubkeySettingName = "TESSARKA_UPDATE_PUBKEY";

// The built-in endpoint list, used when the build sets none. Its host is a reserved name that
// never resolves: a build without TESSARKA_UPDATE_ENDPOINTS asks no real server.
inline constexpr std::string_view kDefaultUpdateEndpoints =
    "https://updates.tessarka.invalid/packages/latest.json";

struct UpdaterConfig {
    std::string app_version;        // the compiled configuration's version, e.g. "0.1.18"
    std::string pubkey_setting;     // the public-key build setting as compiled (may be empty)
    std::string endpoints_setting;  // the endpoint-list build setting as compiled (may be empty)
    std::string default_endpoints;  // the built-in list, used when the setting is empty
    std::string target = "linux-x86_64";
    std::string ca_file;  // trust store override for the feed and download (tests)
    std::chrono::seconds connect_timeout{30};
    std::chrono::seconds feed_timeout{60};
    std::chrono::seconds stall_timeout{60};
    InstallHooks install;
};

// The release date of the feed with the offset it was given in.
struct ReleaseDate {
    std::int64_t year = 0;
    unsigned month = 1, day = 1, hour = 0, minute = 0, second = 0;
    std::uint32_t nanosecond = 0;
    std::int32_t offset_seconds = 0;

    // RFC 3339 date-time ("2025-01-15T09:05:00Z", "...+08:00", fraction optional).
    static std::optional<ReleaseDate> parse_rfc3339(std::string_view text);
    // "2025-01-15 9:05:00.0 +00:00:00"
    std::string text() const;
};

struct UpdateCandidate {
    std::string version;          // offered, as semantic-version text
    std::string current_version;  // the running version
    std::optional<std::string> notes;
    std::optional<ReleaseDate> date;
    std::string download_url;
    std::string signature;  // base64 of the minisign signature file
};

// Called for every piece of the package: its length and the announced total length.
using DownloadChunkCallback =
    std::function<void(std::uint64_t chunk_length, std::optional<std::uint64_t> total)>;

class Updater {
  public:
    // Asks the endpoints in order (the next one only when one fails); answers the candidate when
    // the feed offers a version newer than the running one, else none.
    Result<std::optional<UpdateCandidate>> check() const;

    // Downloads the package, calls `finished` after the last piece, verifies the signature and
    // installs it. Answers only when the install step returns (or fails).
    Status download_and_install(const UpdateCandidate& candidate, const DownloadChunkCallback& on_chunk,
                                const std::function<void()>& finished) const;

    const std::vector<std::string>& endpoints() const { return endpoints_; }

  private:
    friend Result<Updater> configure_updater(const UpdaterConfig&, const LogSink&);
    UpdaterConfig config_;
    std::string pubkey_;  // the trimmed key setting
    std::vector<std::string> endpoints_;
};

// The lines of a key text, each trimmed, joined with nothing between them (for the key preview).
std::string join_public_key_lines(std::string_view key);

// Splits at "," and line feeds, trims, skips empty pieces, parses each as an absolute URL (URL
// Standard, no base). The first piece that does not parse answers the parser's text.
Result<std::vector<url::Url>> parse_updater_endpoints(std::string_view list);

// The settings of this build: the compiled configuration's version, its update key and
// endpoint-list texts as the build set them, and the built-in default list.
UpdaterConfig compiled_updater_config(const CompiledConfig& config);

// Builds an updater from the build settings, logging what it uses.
Result<Updater> configure_updater(const UpdaterConfig& config, const LogSink& log);

// The answer of check_for_update when an update exists.
struct UpdateInfo {
    std::string version;
    std::string current_version;
    std::optional<std::string> body;
    std::optional<std::string> date;  // date text form
};

// Its fields in the order they are written: JSON key, member.
inline constexpr auto kUpdateInfoFields = std::tuple{
    records::field<&UpdateInfo::version>("version"),
    records::field<&UpdateInfo::current_version>("currentVersion"),
    records::field<&UpdateInfo::body>("body"),
    records::field<&UpdateInfo::date>("date"),
};

// {"version":...,"currentVersion":...,"body":...|null,"date":...|null}, keys in that order.
std::string update_info_json(const UpdateInfo& info);

// Body of check_for_update: an UpdateInfo, none when there is no update, or an error text.
Result<std::optional<UpdateInfo>> check_for_update(const UpdaterConfig& config, const LogSink& log);

// Body of download_and_install_update. Answers success only when the install step returns.
Status download_and_install_update(const UpdaterConfig& config,
                                   const std::optional<std::string>& expected_version, const LogSink& log);

}  // namespace tessarka
