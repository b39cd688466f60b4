// Product analytics. The client exists only when the build carries a project key; without one
// every call is a no-op. Analytics never stops the page: every error is swallowed.
import posthog, { type PostHog } from 'posthog-js';

import { getPosthogHost, getPosthogKey } from '../../config/env';

let client: PostHog | null | undefined;

/** The analytics client, created on first use; null while the build has no key. */
export function getAnalyticsClient(): PostHog | null {
  if (client !== undefined) return client;
  const key = getPosthogKey();
  if (!key) {
    client = null;
    return client;
  }
  try {
    posthog.init(key, { api_host: getPosthogHost() || undefined, person_profiles: 'always' });
    client = posthog;
  } catch {
    client = null;
  }
  return client;
}

export function captureAnalyticsEvent(name: string, properties?: Record<string, unknown>): void {
  try {
    getAnalyticsClient()?.capture(name, properties);
  } catch {
    // analytics failures are ignored
  }
}
