// In-page publish/subscribe bus for components far apart in the view tree. Events are delivered
// synchronously to the listeners of that moment and are not kept.

export type EventListener<T = unknown> = (payload: T) => void;

export interface Subscription {
  unsubscribe: () => void;
}

export class EventBus {
  // A Set holds each listener once and keeps the order of first subscription.
  readonly events = new Map<string, Set<EventListener<never>>>();

  subscribe<T = unknown>(name: string, listener: EventListener<T>): Subscription {
    let listeners = this.events.get(name);
    if (!listeners) {
      listeners = new Set();
      this.events.set(name, listeners);
    }
    listeners.add(listener as EventListener<never>);
    return { unsubscribe: () => this.unsubscribe(name, listener) };
  }

  unsubscribe<T = unknown>(name: string, listener: EventListener<T>): void {
    const listeners = this.events.get(name);
    if (!listeners) return;
    listeners.delete(listener as EventListener<never>);
    if (listeners.size === 0) this.events.delete(name);
  }

  emit<T = unknown>(name: string, payload?: T): void {
    const listeners = this.events.get(name);
    if (!listeners) return;
    // A snapshot, so listeners that (un)subscribe during the emit do not disturb this round.
    for (const listener of Array.from(listeners)) {
      try {
        (listener as EventListener<T | undefined>)(payload);
      } catch (error) {
        console.error(`EventBus: Error in listener for event "${name}":`, error);
      }
    }
  }

  removeAllListeners(name?: string): void {
    if (name === undefined) this.events.clear();
    else this.events.delete(name);
  }
}

let globalBus: EventBus | undefined;

export function getGlobalEventBus(): EventBus {
  globalBus ??= new EventBus();
  return globalBus;
}
