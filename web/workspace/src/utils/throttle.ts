// A throttle with leading and trailing calls, `cancel` and `flush`.

export interface ThrottleOptions {
  leading?: boolean;
  trailing?: boolean;
}

export interface Throttled<A extends unknown[]> {
  (...args: A): void;
  cancel: () => void;
  flush: () => void;
}

export function throttle<A extends unknown[]>(
  fn: (...args: A) => unknown,
  wait: number,
  options: ThrottleOptions = {},
): Throttled<A> {
  const { leading = true, trailing = true } = options;
  let last: number | undefined;
  let timer: ReturnType<typeof setTimeout> | undefined;
  let pendingArgs: A | undefined;
  let pendingThis: unknown;

  const invoke = () => {
    timer = undefined;
    last = Date.now();
    const args = pendingArgs as A;
    const self = pendingThis;
    pendingArgs = undefined;
    pendingThis = undefined;
    fn.apply(self, args);
  };

  const throttled = function (this: unknown, ...args: A) {
    const now = Date.now();
    // Without a leading call, the first call of a burst counts as the last invocation.
    if (!leading && timer === undefined && (last === undefined || now - last >= wait)) last = now;
    pendingArgs = args;
    pendingThis = this;
    const remaining = last === undefined ? 0 : wait - (now - last);
    if (remaining <= 0) {
      if (timer !== undefined) {
        clearTimeout(timer);
        timer = undefined;
      }
      invoke();
    } else if (trailing && timer === undefined) {
      timer = setTimeout(invoke, remaining);
    } else if (!trailing) {
      pendingArgs = undefined;
      pendingThis = undefined;
    }
  } as Throttled<A>;

  throttled.cancel = () => {
    if (timer !== undefined) clearTimeout(timer);
    timer = undefined;
    last = undefined;
    pendingArgs = undefined;
    pendingThis = undefined;
  };

  throttled.flush = () => {
    if (timer === undefined) return;
    clearTimeout(timer);
    invoke();
  };

  return throttled;
}
