// Boot of the account pages, in order: the language texts, the shell's route into the address, the
// operating-system class, the page hooks, then the render.
import './i18n';

import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { I18nextProvider } from 'react-i18next';
import { Provider } from 'react-redux';

import { installDesktopConsoleFileLogging, installDesktopWindowOpenBridge, normalizeInitialRouteFromQuery } from '@workspace/desktop';
import { AnalyticsProvider } from '@workspace/app/AnalyticsProvider';
import { applyOsClass } from '@workspace/boot';
import { DesktopUpdaterBridge } from '@workspace/features/update';
import { createAppStore } from '@workspace/store/createAppStore';
import { setupViewportHeight } from '@workspace/utils/page';

import { AccountWithRedirectCheck } from './AccountApp';
import i18n from './i18n';

normalizeInitialRouteFromQuery();
// The same system class as the workspace's (the agent is matched without regard to case).
applyOsClass();
setupViewportHeight();
installDesktopWindowOpenBridge();
installDesktopConsoleFileLogging();

const { store } = createAppStore();

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <Provider store={store}>
      <AnalyticsProvider>
        <I18nextProvider i18n={i18n}>
          <DesktopUpdaterBridge />
          <AccountWithRedirectCheck />
        </I18nextProvider>
      </AnalyticsProvider>
    </Provider>
  </StrictMode>,
);
