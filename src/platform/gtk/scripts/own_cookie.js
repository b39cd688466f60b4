// The own-origin cookie store. WebKit gives document.cookie only to http(s) documents. The
// program's own pages keep a few flags as cookies that other own pages read, so own-origin
// documents get a cookie store of their own: name, value, path and expiry, kept in the origin's
// localStorage (which survives restarts and is shared by every own document). Domain, Secure,
// HttpOnly and SameSite do not apply: nothing on this origin is ever sent over the network.
// The native side appends the call with the config: {protocol, host}, the own origin's; other
// documents keep the cookies of their engine.
(function (config) {
  "use strict";
  var loc = window.location;
  if (loc.protocol !== config.protocol || loc.host !== config.host) return;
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
})
