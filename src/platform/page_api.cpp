/*
 * Assembles the scripts that a backend runs in a web view. Each is an embedded script followed by
 * a call whose first argument is a JSON config, so labels and event names enter as quoted data and
 * not as code.
 */
#include "platform/page_api.h"

#include "platform/bridge.h"
#include "platform/origin.h"
#include "platform/scripts/event_delivery.js.h"
#include "platform/scripts/page_api.js.h"
#include "support/json_writer.h"

namespace tessarka::platform {

std::string page_api_script(std::string_view webview_label, std::string_view transport_expression) {
    JsonWriter config;
    config.begin_object().key("label").string(webview_label).key("commands").begin_object();
    // The script gets the command names from the bridge's constants, so the two sides cannot drift
    // apart.
    config.key("listen").string(kCmdEventListen).key("unlisten").string(kCmdEventUnlisten);
    config.key("emit").string(kCmdEventEmit).key("isMaximized").string(kCmdWindowIsMaximized);
    config.key("toggleMaximize").string(kCmdWindowToggleMaximize);
    config.key("startDragging").string(kCmdWindowStartDragging);
    config.end_object().end_object();
    // The transport is the backend's code, not a value: it goes in as the body of the function
    // that makes it, evaluated only when the document has no page API yet.
    constexpr std::string_view kMakeHead = ", function () {\nreturn (\n";
    constexpr std::string_view kMakeTail = "\n);\n});\n";
    std::string out;
    out.reserve(scripts::page_api_js.size() + config.text().size() + kMakeHead.size() +
                transport_expression.size() + kMakeTail.size() + 1);
    out.append(scripts::page_api_js).append("(").append(config.text());
    out.append(kMakeHead).append(transport_expression).append(kMakeTail);
    return out;
}

JsonWriter& begin_own_origin_config(JsonWriter& config) {
    // The object is left open: the caller adds its own keys and must end it.
    return config.begin_object()
        .key("protocol")
        .string(std::string(kOwnScheme) + ":")
        .key("host")
        .string("localhost");
}

std::string event_delivery_script(std::string_view event, std::string_view payload_json) {
    JsonWriter config;
    begin_own_origin_config(config);
    // Inserted as it stands, so the page receives a value and not a string holding JSON.
    config.key("event").string(event).key("payload").raw(payload_json).end_object();
    std::string out;
    out.reserve(scripts::event_delivery_js.size() + config.text().size() + 3);
    out.append(scripts::event_delivery_js).append("(").append(config.text()).append(");");
    return out;
}

}  // namespace tessarka::platform
