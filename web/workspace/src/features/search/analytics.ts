// Product analytics of the search screens. A capture that fails is ignored.
import posthog from 'posthog-js';

export function captureEvent(name: string, properties?: Record<string, unknown>): void {
  try {
    posthog.capture(name, properties);
  } catch {
    // Analytics never disturb a search.
  }
}
