// Script evaluation order: the detached store, the language resources and the rendered store, the
// page preparation, then the render into "root".
import './app/store/detachedStore';
import './i18n';
import './index.css';

import { createRoot } from 'react-dom/client';

import { AppWithRedirectCheck } from './app/App';
import { PageProviders } from './app/PageProviders';
import { preloadRouteScreens } from './app/routes';
import { preparePage } from './boot';
import { languageReady } from './i18n';
import { userSelectors } from './entities/user';
import { preloadLibraryContentArea } from './shell/sidebar/ContentArea';
import { store } from './app/store';

preparePage();

// The first route's screen and the current language's texts arrive with the rest of the start-up,
// so the first render shows the screen in its language rather than a loading spinner.
void Promise.all([preloadRouteScreens(window.location.pathname), languageReady]).then(() =>
  createRoot(document.getElementById('root')!).render(
    <PageProviders store={store}>
      <AppWithRedirectCheck />
    </PageProviders>,
  ),
);

// The library's screen is the one most often opened next: its module and the sidebar's collections
// tree load once the page has started and is idle, so a move to the library does not wait for
// their code. Once the user is signed in (and so has a search history in the sidebar), the session
// page's module loads in the next idle moment too, so opening a session waits only for its history.
const whenIdle = (run: () => void) =>
  typeof requestIdleCallback === 'function' ? requestIdleCallback(run, { timeout: 3000 }) : setTimeout(run, 1500);
const whenSignedIn = (run: () => void) => {
  if (userSelectors.isRegisteredLogin(store.getState())) {
    run();
    return;
  }
  const unsubscribe = store.subscribe(() => {
    if (!userSelectors.isRegisteredLogin(store.getState())) return;
    unsubscribe();
    run();
  });
};
window.addEventListener(
  'load',
  () =>
    whenIdle(() => {
      void preloadRouteScreens('/app/library');
      void preloadLibraryContentArea();
      whenSignedIn(() => whenIdle(() => void preloadRouteScreens('/app/search/session')));
    }),
  { once: true },
);
