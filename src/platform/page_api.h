// The page API: the one global object `window.__TESSARKA__` that every document of every web view
// gets before its own scripts run (top frame only).
//
//   core.invoke(name, args = {}) -> Promise    resolves with the command's JSON answer, rejects with
//                                              its error value (a string)
//   core.convertFileSrc(path, protocol = "asset") -> "<protocol>://localhost/<encoded path>"
//   event.listen(name, handler) -> Promise<unlisten>   handler({event, id, payload})
//   event.emit(name, payload) -> Promise
//   window.getCurrent() -> {label, isMaximized(), toggleMaximize(), startDragging()}
//
// The script (scripts/page_api.js, embedded at build time) is the same for every backend; a backend
// supplies only the transport: a JavaScript expression that evaluates (once, when the script starts,
// and only in a document without the page API) to a function
//     transport(name: string, body: object | ArrayBuffer | ArrayBufferView) -> Promise
// which carries one call to the backend's bridge and settles with the answer: resolved with the
// parsed JSON value of a success, rejected with the error value (the error text as a string).
// The body is the page's argument as given (JSON-serialisable value, or bytes for a raw body).
// Events are delivered into a document with `event_delivery_script` (scripts/event_delivery.js).
#pragma once

#include <string>
#include <string_view>

#include "support/json_writer.h"

namespace tessarka::platform {

std::string page_api_script(std::string_view webview_label, std::string_view transport_expression);

// The script a backend evaluates in a web view to deliver one event to the document's listeners;
// it does nothing in a document that is not on the own origin. `payload_json` must be valid JSON.
std::string event_delivery_script(std::string_view event, std::string_view payload_json);

// Opens a script's config object with the own origin's "protocol" ("tessarka-app:") and "host",
// which the scripts compare with `location` before they act.
JsonWriter& begin_own_origin_config(JsonWriter& config);

}  // namespace tessarka::platform
