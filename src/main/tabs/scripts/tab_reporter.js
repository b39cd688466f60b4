// The tab reporter: sends a tab's title and address to the native side with the tab-meta event
// ({label, title, url}). The native side appends the call with the config:
//   label     the web view's label ("app", "ext2" .. "ext7"); nothing is sent without one
//   event     the event's name
//   routeKey  the workspace tab: the query key of the in-app route the page was opened on. The
//             address reported is that route while the address still carries it, else the full
//             address; sends go out when the title or the address changed, also after every
//             history navigation.
//             null for a pooled tab: the address reported is the full address, sends go out only
//             when the title changed, and the page's window-open bridge is kept from installing
//             itself (outside pages calling window.open must not turn into a storm of tabs).
// Both send once at document start, then on every change of the <title> element's children. The
// scripts run at document start, usually before the parser has made the <title> element; until
// one exists the whole document is watched for it, up to DOMContentLoaded (a title element first
// made after that is not followed). The element found is reported, then watched.
(function (config) {
  try {
    var routeKey = typeof config.routeKey === "string" ? config.routeKey : null;
    var workspace = routeKey !== null;
    if (!workspace) window.__TESSARKA_DESKTOP_DISABLE_WINDOW_OPEN_BRIDGE__ = true;
    var label = config.label;
    var eventName = config.event;
    var api = window.__TESSARKA__;
    var events = api && api.event;
    var emit = events && typeof events.emit === "function" ? events.emit : null;
    if (!emit || !label) return;
    var lastTitle = "";
    var lastUrl = "";
    var currentTitle = function () {
      return typeof document !== "undefined" && document && typeof document.title === "string"
        ? document.title
        : "";
    };
    var fullAddress = function () {
      return (typeof location !== "undefined" && location && location.href) || "";
    };
    var currentUrl = function () {
      if (!workspace) return fullAddress();
      if (typeof location === "undefined" || !location) return "";
      try {
        var address = fullAddress();
        var route = new URL(address).searchParams.get(routeKey);
        return route ? route : address;
      } catch (_) {
        return fullAddress();
      }
    };
    var send = function () {
      var title = currentTitle();
      var url = currentUrl();
      if (title === lastTitle && (!workspace || url === lastUrl)) return;
      lastTitle = title;
      lastUrl = url;
      Promise.resolve(emit.call(events, eventName, { label: label, title: title, url: url }))
        .catch(function () {});
    };
    send();

    var findTitle = function () {
      return typeof document !== "undefined" && document && document.querySelector
        ? document.querySelector("title")
        : null;
    };
    var watchTitle = function (element) {
      if (typeof MutationObserver !== "function") return;
      new MutationObserver(function () { send(); }).observe(element, { childList: true });
    };
    var titleElement = findTitle();
    if (titleElement) {
      watchTitle(titleElement);
    } else if (typeof document !== "undefined" && document) {
      var waiting = true;
      var waiter = null;
      var stopWaiting = function () {
        waiting = false;
        if (waiter) waiter.disconnect();
        if (typeof document.removeEventListener === "function") {
          document.removeEventListener("DOMContentLoaded", onParsed);
        }
      };
      var takeTitle = function () {
        if (!waiting) return;
        var element = findTitle();
        if (!element) return;
        stopWaiting();
        send();
        watchTitle(element);
      };
      var onParsed = function () {
        takeTitle();
        stopWaiting();
      };
      if (typeof MutationObserver === "function") {
        waiter = new MutationObserver(takeTitle);
        waiter.observe(document, { childList: true, subtree: true });
      }
      if (typeof document.addEventListener === "function") {
        document.addEventListener("DOMContentLoaded", onParsed);
      }
    }

    if (!workspace) return;
    var later = function () { setTimeout(send, 0); };
    ["pushState", "replaceState"].forEach(function (name) {
      var original = history[name];
      if (typeof original !== "function") return;
      history[name] = function () {
        var result = original.apply(this, arguments);
        later();
        return result;
      };
    });
    window.addEventListener("popstate", later);
  } catch (_) {}
})
