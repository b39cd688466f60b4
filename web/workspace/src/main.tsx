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

// The document's first paint is its own frame (index.html), before any of this code ran. Its time
// goes to the console (in the desktop, the runtime log), so a slow start can be told apart into the
// frame and the service's answer.
if (typeof PerformanceObserver === 'function' && PerformanceObserver.supportedEntryTypes?.includes('paint')) {
  new PerformanceObserver((list, observer) => {
    const paint = list.getEntries().find((entry) => entry.name === 'first-contentful-paint');
    if (!paint) return;
    observer.disconnect();
    const began = Math.round(performance.timeOrigin);
    console.log(`Start frame painted ${Math.round(paint.startTime)} ms after the navigation began (at ${began} ms since the epoch)`);
  }).observe({ type: 'paint', buffered: true });
}

// The application mounts as soon as the current language's texts are there, so the identity start
// runs while the first route's screen loads; the screen shows once both are done (the document's
// own frame stands until then) rather than as a loading spinner.
const firstScreen = preloadRouteScreens(window.location.pathname);
void languageReady.then(() =>
  createRoot(document.getElementById('root')!).render(
    <PageProviders store={store}>
      <AppWithRedirectCheck firstScreen={firstScreen} />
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
