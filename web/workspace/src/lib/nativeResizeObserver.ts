// The browser's own ResizeObserver, in the shape of the polyfill package's default export.
export default globalThis.ResizeObserver;
