// The script-message transport of the page API. Calls with a JSON body go as script messages
// [key, name, JSON text] to the bridge's message handler; its answer is "1" + the JSON value of a
// success or any other first character + the error text. A raw body (ArrayBuffer or a byte view)
// goes through `bytes`, the fetch transport. The native side appends the call with the config,
// {handler, key}: the message handler's name and the web view's bridge key, then `bytes`.
// The handler and JSON are taken when the document starts.
(function (config, bytes) {
  var handlers = window.webkit && window.webkit.messageHandlers;
  var handler = handlers && handlers[config.handler];
  var post = handler && handler.postMessage.bind(handler);
  var stringify = JSON.stringify;
  var parse = JSON.parse;
  var isView = ArrayBuffer.isView;
  var Buffer = ArrayBuffer;
  var KEY = config.key;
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
})
