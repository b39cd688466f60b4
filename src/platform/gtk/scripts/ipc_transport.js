// The fetch transport of the page API: carries one call to the bridge scheme with its body as it
// is (the calls whose body is raw bytes, an ArrayBuffer or a byte view, go this way). The native
// side appends the call with the config: {base}, the bridge's address up to the command part.
// fetch, JSON and the URI encoder are taken when the document starts, so that page scripts which
// wrap fetch (analytics, mocks) never see or delay the bridge's calls. The request stays a
// "simple" cross-origin one (POST, a text or binary body, no custom header): no preflight, and
// WebKit adds the calling document's Origin header itself.
(function (config) {
  var post = window.fetch.bind(window);
  var parse = JSON.parse;
  var encode = encodeURIComponent;
  var base = config.base;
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
})
