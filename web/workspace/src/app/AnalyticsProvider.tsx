// The analytics provider around a page application. Without an analytics key the build has no
// client, and the provider is left out; with one, the application renders once the client and
// its provider have loaded, so every screen finds the client started.
import { lazy, Suspense, type ReactNode } from 'react';

import { hasAnalyticsKey, loadAnalyticsClient } from '../lib/analytics';

const StartedProvider = lazy(async () => {
  const [client, { PostHogProvider }] = await Promise.all([loadAnalyticsClient(), import('posthog-js/react')]);
  function Provider({ children }: { children: ReactNode }) {
    return client ? <PostHogProvider client={client}>{children}</PostHogProvider> : <>{children}</>;
  }
  return { default: Provider };
});

export function AnalyticsProvider({ children }: { children: ReactNode }) {
  if (!hasAnalyticsKey()) return <>{children}</>;
  return (
    <Suspense fallback={null}>
      <StartedProvider>{children}</StartedProvider>
    </Suspense>
  );
}
