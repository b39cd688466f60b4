#include "context/config.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "support/unicode.h"

#ifndef TESSARKA_UPDATE_ENDPOINTS
#define TESSARKA_UPDATE_ENDPOINTS ""
#endif
#ifndef TESSARKA_UPDATE_PUBKEY
#define TESSARKA_UPDATE_PUBKEY ""
#endif

namespace tessarka {
namespace {

constexpr const char* kVersion = "0.1.18";

// The pieces of the endpoint list: split at "," and line feeds, trimmed, empty ones left out.
std::vector<std::string> split_endpoints(std::string_view text) {
    std::vector<std::string> out;
    while (true) {
        const std::size_t end = text.find_first_of(",\n");
        const std::string_view piece = trim_white_space(text.substr(0, end));
        if (!piece.empty()) out.emplace_back(piece);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return out;
}

}  // namespace

CompiledConfig compiled_config() {
    CompiledConfig c;
    c.product_name = "Tessarka";
    c.version = kVersion;
    c.identifier = "com.corvane.search.prod";

    // Only the accounts' managed files are reachable through the local-file protocol, not the
    // databases and the log that share the data folder.
    c.security.asset_protocol_scope = {"$APPDATA/accounts/*/files/**", "$APPLOCALDATA/accounts/*/files/**"};
    c.global_page_api = true;

    c.dev_url = "http://127.0.0.1:4002/";
    c.frontend_dist = "web/dist";
    c.bundle_icons = {"icons/generated/icon.icns", "icons/generated/icon.ico", "icons/generated/icon.png"};

    c.updater.endpoints_text = TESSARKA_UPDATE_ENDPOINTS;
    c.updater.endpoints = split_endpoints(c.updater.endpoints_text);
    c.updater.pubkey = TESSARKA_UPDATE_PUBKEY;
    c.deep_link_schemes = {"tessarka"};

    nlohmann::ordered_json updater = nlohmann::ordered_json::object();
    updater["createUpdaterArtifacts"] = true;
    updater["endpoints"] = c.updater.endpoints;
    updater["pubkey"] = c.updater.pubkey;
    c.facility_settings["updater"] = updater.dump();
    nlohmann::ordered_json deep_link = {{"desktop", {{"schemes", c.deep_link_schemes}}}};
    c.facility_settings["deep-link"] = deep_link.dump();
    return c;
}

PackageInfo package_info() {
    auto version = SemVer::parse(kVersion);
    if (!version) throw std::logic_error(version.error());  // a constant of the build
    return PackageInfo{
        "Tessarka", std::move(*version), "Corvane", "Find, read and keep scholarly papers", "tessarka",
    };
}

}  // namespace tessarka
