import '@testing-library/jest-dom/vitest';
import { vi } from 'vitest';
// Browser pieces that jsdom lacks and the component kit reads.
if (typeof window.matchMedia !== 'function') {
  window.matchMedia = (query: string) =>
    ({
      matches: /max-width:\s*(\d+)px/.test(query) ? window.innerWidth <= Number(/max-width:\s*(\d+)px/.exec(query)![1]) : false,
      media: query,
      onchange: null,
      addEventListener: () => undefined,
      removeEventListener: () => undefined,
      addListener: () => undefined,
      removeListener: () => undefined,
      dispatchEvent: () => false,
    }) as MediaQueryList;
}
if (typeof window.ResizeObserver !== 'function') {
  window.ResizeObserver = class {
    observe() {}
    unobserve() {}
    disconnect() {}
  } as unknown as typeof ResizeObserver;
}

// The component kit renders slowly on a busy machine; these are behaviour tests, not timings.
