// The first call of a burst runs; later calls within the window are dropped.
export function throttleFirst<A extends unknown[]>(fn: (...args: A) => void, windowMs: number, now = () => Date.now()) {
  let last = -Infinity;
  return (...args: A) => {
    const at = now();
    if (at - last < windowMs) return;
    last = at;
    fn(...args);
  };
}
