/*
 * Builds the updater's settings from the context's compiled configuration, turning the endpoint
 * list back into text and supplying a URL parser.
 */
#include "main/updater_wiring.h"

#include "support/url.h"

namespace tessarka {

UpdaterConfig updater_config_for(const AppContext& context) {
    const CompiledConfig& config = context.config();
    UpdaterConfig out;
    out.app_version = config.version;
    out.pubkey_setting = config.updater.pubkey;
    for (const auto& endpoint : config.updater.endpoints) {
        // The comma goes in only after a first entry, so two endpoints x and y become "x,y".
        if (!out.endpoints_setting.empty()) out.endpoints_setting += ',';
        out.endpoints_setting += endpoint;
    }
    // No built-in feed: a build without TESSARKA_UPDATE_ENDPOINTS has no endpoint to ask.
    out.default_endpoints.clear();
    // Answers the serialized URL, or the parser's own error.
    out.parse_url = [](std::string_view text) -> Result<std::string> {
        auto parsed = url::parse(text);
        if (!parsed.ok()) return Err(std::move(parsed).error());
        return parsed->href();
    };
    return out;
}

}  // namespace tessarka
