// Product analytics. The client exists only when the build carries a project key; without one
// every call is a no-op and the analytics library is never loaded. Analytics never stops the
// page: every error is swallowed.
import type { PostHog } from 'posthog-js';

import { getPosthogHost, getPosthogKey } from '@tessarka/common/env';

let client: PostHog | null = null;
let loading: Promise<PostHog | null> | undefined;

/** Whether this build carries an analytics key (and so loads the analytics library). */
export function hasAnalyticsKey(): boolean {
  return !!getPosthogKey();
}

/**
 * Loads and starts the analytics client once; answers null while the build has no key or when
 * the library cannot be loaded or started.
 */
export function loadAnalyticsClient(): Promise<PostHog | null> {
  loading ??= (async () => {
    const key = getPosthogKey();
    if (!key) return null;
    try {
      const { default: posthog } = await import('posthog-js');
      posthog.init(key, { api_host: getPosthogHost() || undefined, person_profiles: 'always' });
      client = posthog;
    } catch {
      client = null;
    }
    return client;
  })();
  return loading;
}

/** The analytics client once loaded; null while the build has no key (or before it loaded). */
export function getAnalyticsClient(): PostHog | null {
  return client;
}

export function captureAnalyticsEvent(name: string, properties?: Record<string, unknown>): void {
  try {
    getAnalyticsClient()?.capture(name, properties);
  } catch {
    // analytics failures are ignored
  }
}
