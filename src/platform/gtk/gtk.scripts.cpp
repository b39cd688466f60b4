// The two scripts the GTK backend adds to every document besides the page API itself, and the
// transports it hands to the page API. The texts are the files in scripts/, each called here with
// its config written as JSON.
#include "platform/gtk/gtk.internal.h"
#include "platform/gtk/scripts/ipc_transport.js.h"
#include "platform/gtk/scripts/message_transport.js.h"
#include "platform/gtk/scripts/own_cookie.js.h"
#include "platform/origin.h"
#include "platform/page_api.h"
#include "support/json_writer.h"

namespace tessarka::platform::gtk {
namespace {

// `script` called with `config`, then with `rest` (script text) as further arguments, if any.
std::string call(std::string_view script, const JsonWriter& config, std::string_view rest = {}) {
    std::string out;
    out.reserve(script.size() + config.text().size() + rest.size() + 5);
    out.append(script).append("(").append(config.text());
    if (!rest.empty()) out.append(", ").append(rest);
    out.append(")");
    return out;
}

}  // namespace

std::string ipc_transport_script() {
    JsonWriter config;
    config.begin_object().key("base").string(std::string(kIpcScheme) + "://localhost/").end_object();
    return call(scripts::ipc_transport_js, config);
}

std::string message_transport_script(std::string_view key) {
    JsonWriter config;
    config.begin_object().key("handler").string(kBridgeHandler).key("key").string(key).end_object();
    return call(scripts::message_transport_js, config, ipc_transport_script());
}

std::string own_cookie_script() {
    JsonWriter config;
    begin_own_origin_config(config).end_object();
    return call(scripts::own_cookie_js, config) + ";";
}

}  // namespace tessarka::platform::gtk
