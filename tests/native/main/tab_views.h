// What the tab tests read back from the headless platform: which tab views are shown, and the
// payloads of the "tabs-changed" events emitted so far.
#pragma once

#include <string>
#include <vector>

#include "main/tabs/tabs_state.h"
#include "platform/headless/headless.h"

namespace tessarka::testing {

// Labels of the tab views that are shown, in label order.
inline std::vector<std::string> shown_tab_views(const platform::headless::HeadlessApp& app) {
    std::vector<std::string> out;
    for (const char* label : {"app", "ext2", "ext3", "ext4", "ext5", "ext6", "ext7"}) {
        if (app.headless_webview(label)->visible()) out.push_back(label);
    }
    return out;
}

// Payloads of every "tabs-changed" so far.
inline std::vector<std::string> tabs_changed_payloads(const platform::headless::HeadlessApp& app) {
    std::vector<std::string> out;
    for (const auto& [event, payload] : app.emitted()) {
        if (event == kTabsChangedEvent) out.push_back(payload);
    }
    return out;
}

}  // namespace tessarka::testing
