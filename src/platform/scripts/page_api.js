// The page API: installs `window.__TESSARKA__` (see page_api.h) once per document. The native side
// appends the call with the config and the backend's transport:
//   config.label     the web view's label, answered by window.getCurrent().label
//   config.commands  the built-in command names: listen, unlisten, emit, isMaximized,
//                    toggleMaximize, startDragging
//   makeTransport    a function that makes the transport, called once, only when the document
//                    has no page API yet
(function (config, makeTransport) {
  "use strict";
  if (window.__TESSARKA__) return;
  var LABEL = config.label;
  var commands = config.commands;
  var transport = makeTransport();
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
    return invoke(commands.listen, { event: name, handler: id }).then(function () {
      return function unlisten() {
        if (!listeners.delete(id)) return;
        invoke(commands.unlisten, { event: name, id: id }).catch(function () {});
      };
    }, function (error) {
      listeners.delete(id);
      throw error;
    });
  }

  function emit(event, payload) {
    return invoke(commands.emit, { event: String(event), payload: payload === undefined ? null : payload })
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
    isMaximized: function () { return invoke(commands.isMaximized, {}); },
    toggleMaximize: function () { return invoke(commands.toggleMaximize, {}).then(function () {}); },
    startDragging: function () { return invoke(commands.startDragging, {}).then(function () {}); }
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
})
