// A function an effect calls without re-running when the function changes: it keeps one identity for
// the component's life and always calls the newest `fn` given at the last render.
import { useCallback, useRef } from 'react';

export function useEffectEvent<Args extends unknown[], Result>(fn: (...args: Args) => Result): (...args: Args) => Result {
  const latest = useRef(fn);
  latest.current = fn;
  return useCallback((...args: Args) => latest.current(...args), []);
}
