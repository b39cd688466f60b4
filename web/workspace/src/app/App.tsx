// The application root: identity start, component-kit theme, router, the library's app-wide
// dialogs, and the redirect check and analytics that run before it.
import { App as AntApp, ConfigProvider } from 'antd';
import { lazy, Suspense, useEffect, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { BrowserRouter, Navigate, useLocation } from 'react-router-dom';

import { getCurrentBrand, resolveBrandRoutePolicy } from '@tessarka/common/brand';
import { getPostHogEnv, getSiteUrl } from '@tessarka/common/env';
import { GlobalEventHandler } from '../features/search/views/GlobalEventHandler';
import { UploadProvider, useUploads } from '../features/upload/UploadProvider';
import { useSessionEndNotice, userSelectors } from '../entities/user';
import { antdLocaleOf } from '../i18n/kitLocale';
import { getAnalyticsClient } from '../lib/analytics';
import { useAppSelector } from '../store/hooks';
import { getOsFontFamily } from '../utils/page';
import { pageOrigin } from '../utils/url';
import { BootFrameDismissal } from './bootFrame';
import { useAppInitialization, useTokenRefreshTimer } from './hooks/useAppInitialization';
import { useRouteRedirect } from './routeRedirect';
import { AppRoutes, notFoundRoute, routes } from './routes';

// The add-to-library dialog opens on a user's action only: its code loads after the first screen.
const MoveLibsHost = lazy(() => import('../features/library/views/MoveLibsHost').then((m) => ({ default: m.MoveLibsHost })));
// The uploads panel shows while files are queued or were not added, until the user closes it: its
// code loads with the first upload.
const GlobalUploadIndicator = lazy(() =>
  import('../features/upload/GlobalUploadIndicator').then((m) => ({ default: m.GlobalUploadIndicator })),
);

function UploadProgress() {
  const { uploads, panelOpen } = useUploads();
  if (!panelOpen || uploads.length === 0) return null;
  return (
    <Suspense fallback={null}>
      <GlobalUploadIndicator />
    </Suspense>
  );
}

export function useCanonical(): void {
  const { pathname, search } = useLocation();
  useEffect(() => {
    const base = getSiteUrl() ?? pageOrigin();
    const address = `${base}${pathname}`;
    let link = document.getElementById('canonical-link') as HTMLLinkElement | null;
    if (!link) {
      link = document.createElement('link');
      link.id = 'canonical-link';
      link.rel = 'canonical';
      document.head.appendChild(link);
    }
    link.href = address;
    console.log(`[Canonical] Updated to: ${address}`);
  }, [pathname, search]);
}

export function BrandRouteGate({ children }: { children: ReactNode }) {
  const { pathname, search } = useLocation();
  const policy = resolveBrandRoutePolicy({ brandId: getCurrentBrand(), pathname, search });
  if (policy.action === 'redirect') return <Navigate to={policy.target} replace />;
  if (policy.action === 'notFound') return <>{notFoundRoute.element}</>;
  return <>{children}</>;
}

export function AppContent() {
  useCanonical();
  useSessionEndNotice();
  return (
    <>
      <BrandRouteGate>
        <AppRoutes routes={routes} />
      </BrandRouteGate>
      <GlobalEventHandler />
      <UploadProgress />
      <Suspense fallback={null}>
        <MoveLibsHost />
      </Suspense>
    </>
  );
}

/** Whether `promise` has settled (fulfilled or not); true at once without one. */
function useSettled(promise?: Promise<unknown>): boolean {
  const [settled, setSettled] = useState(!promise);
  useEffect(() => {
    if (!promise) return;
    let live = true;
    const done = () => {
      if (live) setSettled(true);
    };
    void promise.then(done, done);
    return () => {
      live = false;
    };
  }, [promise]);
  return settled;
}

export interface AppProps {
  /** The first route's screens loading: the routes wait for them, so the screen shows without its own spinner. */
  firstScreen?: Promise<unknown>;
}

export function App({ firstScreen }: AppProps = {}) {
  const { i18n } = useTranslation();
  const { isInitialized } = useAppInitialization();
  const screenLoaded = useSettled(firstScreen);
  useTokenRefreshTimer(isInitialized);
  // Until the start has settled the identity and the first screen's code is there, the document's
  // own frame (index.html: the layout, the sidebar or header, a spinner in the screen's place) stays.
  if (!isInitialized || !screenLoaded) return null;
  const fontFamily = getOsFontFamily();
  // The kit's app context gives the screens their message, notification and dialog functions
  // (App.useApp); its own texts follow the page's language.
  return (
    <ConfigProvider theme={fontFamily ? { token: { fontFamily } } : undefined} locale={antdLocaleOf(i18n.language)}>
      <AntApp>
        <BrowserRouter>
          <UploadProvider>
            <AppContent />
          </UploadProvider>
          <BootFrameDismissal />
        </BrowserRouter>
      </AntApp>
    </ConfigProvider>
  );
}

const twoDigits = (n: number) => String(n).padStart(2, '0');
function localTimeText(now = new Date()): string {
  return `${now.getFullYear()}-${twoDigits(now.getMonth() + 1)}-${twoDigits(now.getDate())} ${twoDigits(now.getHours())}:${twoDigits(now.getMinutes())}:${twoDigits(now.getSeconds())}`;
}

function useAnalyticsIdentity(): void {
  const user = useAppSelector(userSelectors.user);
  const userId = typeof user?.user_id === 'string' ? user.user_id : undefined;
  const orgId = user?.org_id;
  useEffect(() => {
    try {
      getAnalyticsClient()?.register({ app_env: getPostHogEnv() });
    } catch {
      // analytics failures are ignored
    }
  }, []);
  useEffect(() => {
    try {
      const client = getAnalyticsClient();
      if (!client) return;
      if (userId) client.identify(userId);
      client.capture('person', { $set_once: { first_seen_at: localTimeText(), org_id: orgId } });
    } catch {
      // analytics failures are ignored
    }
  }, [userId, orgId]);
}

export function AppWithRedirectCheck(props: AppProps = {}) {
  const { shouldRender } = useRouteRedirect();
  useAnalyticsIdentity();
  return shouldRender ? <App {...props} /> : null;
}
