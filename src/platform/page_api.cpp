#include "platform/page_api.h"

#include "platform/bridge.h"
#include "platform/origin.h"

namespace tessarka::platform {
namespace {

// Placeholders: @LABEL@, @TRANSPORT@, @LISTEN@, @UNLISTEN@, @EMIT@, @IS_MAX@, @TOGGLE_MAX@, @DRAG@.
constexpr std::string_view kPageApi = R"JS(
(function () {
  "use strict";
  if (window.__TESSARKA__) return;
  var LABEL = @LABEL@;
  var transport = (@TRANSPORT@);
  var listeners = new Map();
  var nextId = 1;

  function invoke(name, args) {
    try {
      return Promise.resolve(transport(String(name), args === undefined ? {} : args));
    } catch (error) {
      return Promise.reject(error);
    }
  }

  function convertFileSrc(path, protocol) {
    var scheme = protocol === undefined ? "asset" : String(protocol);
    return scheme + "://localhost/" + encodeURIComponent(String(path));
  }

  function listen(event, handler) {
    if (typeof handler !== "function") return Promise.reject("event handler must be a function");
    var name = String(event);
    var id = nextId++;
    listeners.set(id, { event: name, handler: handler });
    return invoke(@LISTEN@, { event: name, handler: id }).then(function () {
      return function unlisten() {
        if (!listeners.delete(id)) return;
        invoke(@UNLISTEN@, { event: name, id: id }).catch(function () {});
      };
    }, function (error) {
      listeners.delete(id);
      throw error;
    });
  }

  function emit(event, payload) {
    return invoke(@EMIT@, { event: String(event), payload: payload === undefined ? null : payload })
      .then(function () {});
  }

  function receive(event, payload) {
    listeners.forEach(function (entry, id) {
      if (entry.event !== event) return;
      try {
        entry.handler({ event: event, id: id, payload: payload });
      } catch (error) {
        setTimeout(function () { throw error; }, 0);
      }
    });
  }

  var current = Object.freeze({
    label: LABEL,
    isMaximized: function () { return invoke(@IS_MAX@, {}); },
    toggleMaximize: function () { return invoke(@TOGGLE_MAX@, {}).then(function () {}); },
    startDragging: function () { return invoke(@DRAG@, {}).then(function () {}); }
  });

  var api = {
    core: Object.freeze({ invoke: invoke, convertFileSrc: convertFileSrc }),
    event: Object.freeze({ listen: listen, emit: emit }),
    window: Object.freeze({ getCurrent: function () { return current; } })
  };
  Object.defineProperty(api, "__receive", { value: receive });
  Object.freeze(api);
  Object.defineProperty(window, "__TESSARKA__", {
    value: api, writable: false, enumerable: false, configurable: false
  });
})();
)JS";

void replace_all(std::string& s, std::string_view from, std::string_view to) {
    for (auto pos = s.find(from); pos != std::string::npos; pos = s.find(from, pos + to.size()))
        s.replace(pos, from.size(), to);
}

}  // namespace

std::string js_string_literal(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 0xf];
                } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                           (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
                            static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
                    out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
                    i += 2;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
    return out;
}

std::string page_api_script(std::string_view webview_label, std::string_view transport_expression) {
    std::string s(kPageApi);
    replace_all(s, "@LISTEN@", js_string_literal(kCmdEventListen));
    replace_all(s, "@UNLISTEN@", js_string_literal(kCmdEventUnlisten));
    replace_all(s, "@EMIT@", js_string_literal(kCmdEventEmit));
    replace_all(s, "@IS_MAX@", js_string_literal(kCmdWindowIsMaximized));
    replace_all(s, "@TOGGLE_MAX@", js_string_literal(kCmdWindowToggleMaximize));
    replace_all(s, "@DRAG@", js_string_literal(kCmdWindowStartDragging));
    replace_all(s, "@LABEL@", js_string_literal(webview_label));
    // Last, so that nothing inside the transport text is taken for a placeholder.
    const auto at = s.find("@TRANSPORT@");
    s.replace(at, std::string_view("@TRANSPORT@").size(), transport_expression);
    return s;
}

std::string event_delivery_script(std::string_view event, std::string_view payload_json) {
    // The origin test is done on the protocol and host, which a page cannot change.
    std::string scheme(kOwnScheme);
    return "(function(){try{var l=window.location;if(l.protocol!==" + js_string_literal(scheme + ":") +
           "||l.host!==\"localhost\")return;var a=window.__TESSARKA__;if(a&&a.__receive)a.__receive(" +
           js_string_literal(event) + "," + std::string(payload_json) + ");}catch(_){}})();";
}

}  // namespace tessarka::platform
