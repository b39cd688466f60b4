// The two scripts the GTK backend adds to every document besides the page API itself.
#include "platform/gtk/gtk.internal.h"
#include "platform/page_api.h"

namespace tessarka::platform::gtk {

std::string ipc_transport_script() {
    // Carries the calls whose body is raw bytes (an ArrayBuffer or a byte view) as they are.
    // fetch, JSON and the URI encoder are taken when the document starts, so that page scripts
    // which wrap fetch (analytics, mocks) never see or delay the bridge's calls.
    // The request stays a "simple" cross-origin one (POST, a text or binary body, no custom
    // header): no preflight, and WebKit adds the calling document's Origin header itself.
    return R"JS((function () {
  var post = window.fetch.bind(window);
  var parse = JSON.parse;
  var encode = encodeURIComponent;
  var base = "tessarka-ipc://localhost/";
  return function (name, body) {
    return post(base + "bytes/" + encode(name), {
      method: "POST", body: body, cache: "no-store", credentials: "omit"
    }).then(function (response) {
      return response.text().then(function (text) {
        if (response.ok) return parse(text);
        throw text;
      });
    }, function (error) {
      throw "the command bridge is unavailable: " + String(error && error.message || error);
    });
  };
})())JS";
}

std::string message_transport_script(std::string_view key) {
    // Calls with a JSON body go as script messages; a raw body (ArrayBuffer or a byte view) goes
    // through the fetch transport above. The handler and JSON are taken when the document starts.
    std::string script = R"JS((function () {
  var bytes = @FETCH@;
  var handlers = window.webkit && window.webkit.messageHandlers;
  var handler = handlers && handlers.@HANDLER@;
  var post = handler && handler.postMessage.bind(handler);
  var stringify = JSON.stringify;
  var parse = JSON.parse;
  var isView = ArrayBuffer.isView;
  var Buffer = ArrayBuffer;
  var KEY = @KEY@;
  return function (name, body) {
    if (body instanceof Buffer || isView(body)) return bytes(name, body);
    if (!post) return Promise.reject("the command bridge is unavailable: no message handler");
    var payload = stringify(body);
    if (payload === undefined) payload = "null";
    return post([KEY, name, payload]).then(function (answer) {
      if (typeof answer !== "string") throw "the command bridge gave no answer";
      if (answer.charCodeAt(0) === 49) return parse(answer.slice(1));
      throw answer.slice(1);
    }, function (error) {
      throw "the command bridge is unavailable: " + String(error && error.message || error);
    });
  };
})())JS";
    const auto put = [&script](std::string_view name, const std::string& value) {
        const auto at = script.find(name);
        script.replace(at, name.size(), value);
    };
    put("@HANDLER@", kBridgeHandler);
    put("@KEY@", js_string_literal(key));
    put("@FETCH@", ipc_transport_script());  // last: its text is not searched for placeholders
    return script;
}

std::string own_cookie_script() {
    // WebKit gives document.cookie only to http(s) documents. The program's own pages keep a few
    // flags as cookies that other own pages read, so own-origin documents get a cookie store
    // of their own: name, value, path and expiry, kept in the origin's localStorage (which
    // survives restarts and is shared by every own document). Domain, Secure, HttpOnly and
    // SameSite do not apply: nothing on this origin is ever sent over the network.
    return R"JS((function () {
  "use strict";
  var loc = window.location;
  if (loc.protocol !== "tessarka-app:" || loc.host !== "localhost") return;
  var desc = Object.getOwnPropertyDescriptor(Document.prototype, "cookie");
  if (!desc || !desc.configurable) return;
  var KEY = "__tessarka_cookies__";
  var getItem = Storage.prototype.getItem, setItem = Storage.prototype.setItem,
      removeItem = Storage.prototype.removeItem;
  var parse = JSON.parse, stringify = JSON.stringify;
  var doc = document;

  function storage() { try { return window.localStorage; } catch (e) { return null; } }
  function load(now) {
    var s = storage(), list = [];
    try { list = s ? parse(getItem.call(s, KEY) || "[]") : []; } catch (e) { list = []; }
    if (!Array.isArray(list)) list = [];
    return list.filter(function (c) {
      return c && typeof c.name === "string" && typeof c.value === "string" && typeof c.path === "string" &&
             (c.expires === null || c.expires > now);
    });
  }
  function save(list) {
    var s = storage();
    if (!s) return;
    try { if (list.length) setItem.call(s, KEY, stringify(list)); else removeItem.call(s, KEY); } catch (e) {}
  }
  function pathMatches(cookiePath, path) {
    if (path === cookiePath) return true;
    if (path.indexOf(cookiePath) !== 0) return false;
    return cookiePath.charAt(cookiePath.length - 1) === "/" || path.charAt(cookiePath.length) === "/";
  }
  function defaultPath() {
    var p = loc.pathname, i = p.lastIndexOf("/");
    return i <= 0 ? "/" : p.slice(0, i);
  }

  Object.defineProperty(Document.prototype, "cookie", {
    configurable: true,
    enumerable: desc.enumerable,
    get: function () {
      if (this !== doc) return "";
      var path = loc.pathname;
      return load(Date.now())
        .filter(function (c) { return pathMatches(c.path, path); })
        .sort(function (a, b) { return b.path.length - a.path.length; })
        .map(function (c) { return c.name ? c.name + "=" + c.value : c.value; })
        .join("; ");
    },
    set: function (text) {
      if (this !== doc) return;
      var parts = String(text).split(";");
      var pair = parts[0], eq = pair.indexOf("=");
      var name = eq < 0 ? "" : pair.slice(0, eq).trim();
      var value = (eq < 0 ? pair : pair.slice(eq + 1)).trim();
      if (!name && !value) return;
      var now = Date.now(), path = null, maxAge = null, expires = null;
      for (var i = 1; i < parts.length; i++) {
        var at = parts[i].indexOf("=");
        var key = (at < 0 ? parts[i] : parts[i].slice(0, at)).trim().toLowerCase();
        var v = at < 0 ? "" : parts[i].slice(at + 1).trim();
        if (key === "max-age" && /^-?[0-9]+$/.test(v)) {
          var n = parseInt(v, 10);
          maxAge = n <= 0 ? 0 : now + n * 1000;
        } else if (key === "expires") {
          var t = Date.parse(v);
          if (!isNaN(t)) expires = t;
        } else if (key === "path" && v.charAt(0) === "/") {
          path = v;
        }
      }
      if (path === null) path = defaultPath();
      var until = maxAge !== null ? maxAge : expires;
      var list = load(now).filter(function (c) { return !(c.name === name && c.path === path); });
      if (until === null || until > now) list.push({ name: name, value: value, path: path, expires: until });
      save(list);
    }
  });
})();)JS";
}

}  // namespace tessarka::platform::gtk
