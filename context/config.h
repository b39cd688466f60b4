// The configuration compiled into the program: identity, security settings, the facility
// settings handed to the updater and the deep-link handler, and the package description.
// Nothing here is read from disk or the environment; every value is fixed at build time
// (the update endpoints and key by the CMake settings TESSARKA_UPDATE_ENDPOINTS and
// TESSARKA_UPDATE_PUBKEY).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "context/semver.h"

namespace tessarka {

struct SecurityConfig {
    std::optional<std::string> csp;      // none: pages are served without a policy header
    std::optional<std::string> dev_csp;  // none
    bool freeze_prototype = false;
    bool bridge_isolation = false;                     // pages talk to the command bridge directly
    std::map<std::string, std::string> extra_headers;  // none
    // The local-file protocol (asset://localhost/<path>): on, limited to these glob patterns.
    // "$APPDATA" and "$APPLOCALDATA" stand for the application's data folder (the same folder
    // on Linux); "*" is one path component, "**" any depth.
    bool asset_protocol = true;
    std::vector<std::string> asset_protocol_scope;
};

struct UpdaterSettings {
    // The endpoint-list build setting as compiled: addresses separated by "," (CMake joins its
    // list with ","); may be empty. The updater parses this text itself.
    std::string endpoints_text;
    std::vector<std::string> endpoints;  // the pieces of endpoints_text, trimmed, empty ones left out
    std::string pubkey;                  // minisign public key, base64 (build setting; may be empty)
};

struct CompiledConfig {
    // Identity
    std::string product_name;  // "Tessarka"
    std::string version;       // "0.1.18"
    std::string identifier;    // "com.corvane.search.prod": data folder, single-instance name
    // Application
    SecurityConfig security;
    bool global_page_api = true;  // window.__TESSARKA__ in every page
    // Build
    std::string dev_url;        // the development server; pages come from it only in a development build
    std::string frontend_dist;  // the folder the embedded files were taken from
    // Bundle
    std::vector<std::string> bundle_icons;
    // Facility settings: facility name -> one JSON object (as text), handed to the facility as
    // its starting values: "updater" and "deep-link".
    std::map<std::string, std::string> facility_settings;
    // Typed views of the two facility objects.
    UpdaterSettings updater;
    std::vector<std::string> deep_link_schemes;  // {"tessarka"}
};

struct PackageInfo {
    std::string name;  // "Tessarka"
    SemVer version;    // 0.1.18: what the update check compares the feed's version with
    std::string authors;
    std::string description;
    std::string build_name;
};

CompiledConfig compiled_config();
PackageInfo package_info();

}  // namespace tessarka
