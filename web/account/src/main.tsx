// Boot of the account pages, in order: the language texts, the page preparation (the shell's route
// into the address, the operating-system class, the desktop hooks), then the render.
import './i18n';

import { createRoot } from 'react-dom/client';

import { PageProviders, createAppStore, preparePage } from '@tessarka/common/app';
import { languageReady } from '@tessarka/common/i18n';

import { AccountWithRedirectCheck } from './AccountApp';

preparePage();

const { store } = createAppStore();

// The first render waits for the current language's texts (other than English, they load apart).
void languageReady.then(() =>
  createRoot(document.getElementById('root')!).render(
    <PageProviders store={store}>
      <AccountWithRedirectCheck />
    </PageProviders>,
  ),
);
