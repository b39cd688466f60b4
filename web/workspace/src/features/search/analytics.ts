// Product analytics of the search screens. A capture that fails is ignored.
import { captureAnalyticsEvent } from '../../lib/analytics';

export function captureEvent(name: string, properties?: Record<string, unknown>): void {
  captureAnalyticsEvent(name, properties);
}
