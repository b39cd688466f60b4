// What a page application renders inside, the workspace's and the account pages' alike: the store,
// the analytics client, the language texts and the desktop updater's bridge.
import { StrictMode, type ReactNode } from 'react';
import { I18nextProvider } from 'react-i18next';
import { Provider } from 'react-redux';

import { DesktopUpdaterBridge } from '../features/update/DesktopUpdaterBridge';
import i18n from '../i18n';
import type { AppStore } from './store/createAppStore';
import { AnalyticsProvider } from './AnalyticsProvider';

export function PageProviders({ store, children }: { store: AppStore; children: ReactNode }) {
  return (
    <StrictMode>
      <Provider store={store}>
        <AnalyticsProvider>
          <I18nextProvider i18n={i18n}>
            <DesktopUpdaterBridge />
            {children}
          </I18nextProvider>
        </AnalyticsProvider>
      </Provider>
    </StrictMode>
  );
}
