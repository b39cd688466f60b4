// Dialogs that event-bus events open, with code that loads on first use: the module loads when one
// of their events first arrives. An event sent before the dialogs listen is kept and handed to
// them, in order, as soon as they do, so nothing the user asked for in the meantime is lost.
import { useEffect, useRef, useState, type ComponentType } from 'react';

import { getGlobalEventBus, type EventListener } from '../lib/eventBus';

interface KeptEvent {
  event: string;
  payload: unknown;
  /** The listeners that had the event when it was sent; they do not get it twice. */
  reached: Set<EventListener<never>>;
}

export function lazyBusDialogs(events: readonly string[], load: () => Promise<ComponentType>): ComponentType {
  let loading: Promise<ComponentType> | undefined;
  let loaded: ComponentType | undefined;

  return function LazyBusDialogs() {
    const [Dialogs, setDialogs] = useState<ComponentType | null>(() => loaded ?? null);
    const kept = useRef<KeptEvent[]>([]);
    const handedOver = useRef(false);

    useEffect(() => {
      let mounted = true;
      const start = () => {
        loading ??= load();
        loading.then(
          (component) => {
            loaded = component;
            if (mounted) setDialogs(() => component);
          },
          (error: unknown) => {
            loading = undefined;
            console.error(error);
          },
        );
      };
      const bus = getGlobalEventBus();
      const subscriptions = events.map((event) =>
        bus.subscribe(event, (payload) => {
          if (handedOver.current) return;
          kept.current.push({ event, payload, reached: new Set(bus.events.get(event)) });
          start();
        }),
      );
      return () => {
        mounted = false;
        for (const subscription of subscriptions) subscription.unsubscribe();
      };
    }, []);

    // The dialogs' own effects (their subscriptions) run before this one of their parent.
    useEffect(() => {
      if (!Dialogs) return;
      handedOver.current = true;
      const bus = getGlobalEventBus();
      for (const { event, payload, reached } of kept.current.splice(0)) {
        for (const listener of Array.from(bus.events.get(event) ?? [])) {
          if (reached.has(listener)) continue;
          try {
            (listener as EventListener)(payload);
          } catch (error) {
            console.error(error);
          }
        }
      }
    }, [Dialogs]);

    return Dialogs ? <Dialogs /> : null;
  };
}
