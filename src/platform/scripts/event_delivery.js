// Delivers one event to the listeners of the document's page API. The native side appends the
// call with the config: {protocol, host, event, payload}. Nothing happens in a document that is
// not on the own origin; the test is done on the protocol and host, which a page cannot change.
(function (config) {
  try {
    var l = window.location;
    if (l.protocol !== config.protocol || l.host !== config.host) return;
    var a = window.__TESSARKA__;
    if (a && a.__receive) a.__receive(config.event, config.payload);
  } catch (_) {}
})
