// Page tests: jsdom's getComputedStyle matches the selector of every style rule in the document
// against the element, and the Testing Library's role queries call it for every candidate element
// and its ancestors. jsdom's selector engine (nwsapi) keeps the selectors it has compiled in a
// least-recently-used cache of 1,000 entries, while the component kit's style sheets hold more
// rules than that (a library screen has about 1,700): a rule-by-rule scan then misses on every
// rule and compiles each selector again, and most of a screen test's time went to that.
//
// This gives the engine behind getComputedStyle caches without a size limit. A compiled selector
// depends only on its text and the engine's settings (whose change clears the caches), so what
// matches is unchanged; the caches live as long as the test file's document. Should jsdom or its
// engine stop looking like this, nothing is changed and the tests only run slower.
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);

function unbounded(cache) {
  if (!cache || typeof cache.get !== 'function' || typeof cache.set !== 'function') return;
  const entries = new Map();
  cache.get = (key) => entries.get(key);
  cache.set = (key, value) => {
    entries.set(key, value);
    return value;
  };
  cache.has = (key) => entries.has(key);
  cache.clear = () => entries.clear();
  cache.size = () => entries.size;
}

if (typeof document !== 'undefined' && typeof getComputedStyle === 'function') {
  let impl;
  try {
    impl = require('jsdom/lib/jsdom/living/generated/utils.js').implForWrapper(document);
  } catch {
    impl = undefined;
  }
  if (impl) {
    // The engine instance is made on the document's first style match.
    getComputedStyle(document.documentElement);
    const engine = impl._nwsapiDontThrow;
    if (engine) {
      for (const name of ['matchLambdas', 'selectLambdas', 'matchResolvers', 'selectResolvers']) unbounded(engine[name]);
    }
  }
}
