// Script evaluation order: the detached store, the date plugins, the language resources and the
// rendered store, the page preparation, then the render into "root".
import './store/detachedStore';
import './dates';
import './i18n';
import './index.css';

import { PostHogProvider } from 'posthog-js/react';
import { StrictMode, type ReactNode } from 'react';
import { createRoot } from 'react-dom/client';
import { I18nextProvider } from 'react-i18next';
import { Provider } from 'react-redux';
import { PersistGate } from 'redux-persist/integration/react';

import { AppWithRedirectCheck } from './app/App';
import { preparePage } from './boot';
import { DesktopUpdaterBridge } from './features/update/DesktopUpdaterBridge';
import i18n from './i18n';
import { getAnalyticsClient } from './lib/analytics';
import { persistor, store } from './store';

preparePage();

// Without an analytics key the build has no client, and the provider is left out.
function Analytics({ children }: { children: ReactNode }) {
  const client = getAnalyticsClient();
  return client ? <PostHogProvider client={client}>{children}</PostHogProvider> : <>{children}</>;
}

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <Provider store={store}>
      <PersistGate loading={null} persistor={persistor}>
        <Analytics>
          <I18nextProvider i18n={i18n}>
            <DesktopUpdaterBridge />
            <AppWithRedirectCheck />
          </I18nextProvider>
        </Analytics>
      </PersistGate>
    </Provider>
  </StrictMode>,
);
