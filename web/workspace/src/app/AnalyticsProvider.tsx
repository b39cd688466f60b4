// The analytics provider around a page application. Without an analytics key the build has no
// client, and the provider is left out.
import { PostHogProvider } from 'posthog-js/react';
import type { ReactNode } from 'react';

import { getAnalyticsClient } from '../lib/analytics';

export function AnalyticsProvider({ children }: { children: ReactNode }) {
  const client = getAnalyticsClient();
  return client ? <PostHogProvider client={client}>{children}</PostHogProvider> : <>{children}</>;
}
