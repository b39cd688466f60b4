import { describe, expect, it, vi } from 'vitest';

import { EventBus, getGlobalEventBus } from './eventBus';

describe('EventBus', () => {
  it('holds a listener once however often it subscribes, in order of first subscription', () => {
    const bus = new EventBus();
    const calls: string[] = [];
    const a = () => calls.push('a');
    const b = () => calls.push('b');
    bus.subscribe('e', a);
    bus.subscribe('e', b);
    bus.subscribe('e', a);
    bus.emit('e');
    expect(calls).toEqual(['a', 'b']);
  });

  it('a listener that unsubscribes itself during an emit does not stop the others', () => {
    const bus = new EventBus();
    const second = vi.fn();
    const handle = bus.subscribe('e', () => handle.unsubscribe());
    bus.subscribe('e', second);
    bus.emit('e', 1);
    bus.emit('e', 2);
    expect(second.mock.calls).toEqual([[1], [2]]);
  });

  it('a throwing listener is logged and the next one still runs', () => {
    const bus = new EventBus();
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const next = vi.fn();
    bus.subscribe('Boom', () => {
      throw new Error('bad');
    });
    bus.subscribe('Boom', next);
    expect(() => bus.emit('Boom', 'p')).not.toThrow();
    expect(next).toHaveBeenCalledWith('p');
    expect(error.mock.calls[0][0]).toBe('EventBus: Error in listener for event "Boom":');
    error.mockRestore();
  });

  it('forgets a name when its last listener leaves; emitting to nobody does nothing', () => {
    const bus = new EventBus();
    const listener = vi.fn();
    const handle = bus.subscribe('e', listener);
    handle.unsubscribe();
    expect(bus.events.has('e')).toBe(false);
    bus.emit('e');
    bus.subscribe('x', listener);
    bus.subscribe('y', listener);
    bus.removeAllListeners('x');
    expect([...bus.events.keys()]).toEqual(['y']);
    bus.removeAllListeners();
    expect(bus.events.size).toBe(0);
    expect(listener).not.toHaveBeenCalled();
  });

  it('there is one global bus', () => {
    expect(getGlobalEventBus()).toBe(getGlobalEventBus());
  });
});
