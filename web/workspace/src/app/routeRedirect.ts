// Old addresses that move before anything renders. The check runs before the router exists, so
// it reads the browser's address directly and leaves with location.replace.
import { useEffect, useState } from 'react';

import { getCurrentBrand, resolveBrandRoutePolicy } from '@tessarka/common/brand';
import { getCachedLanguage } from '../i18n';
import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';

const withoutTrailingSlash = (path: string) => (path !== '/' && path.endsWith('/') ? path.slice(0, -1) : path);

export function resolveLegacyRouteRedirect({ pathname, search }: { pathname: string; search: string }): string | undefined {
  const path = withoutTrailingSlash(pathname);
  if (path === '/app/ai-feeds') return `/app/search${search}`;
  if (path === '/app/inspiration') return `/app/agent${search}`;
  if (path.startsWith('/app/inspiration/')) return `/app/agent/${path.slice('/app/inspiration/'.length)}${search}`;
  return undefined;
}

export interface RedirectInput {
  pathname: string;
  search: string;
  signedIn: boolean;
  language: string;
  enableRedirect?: boolean;
}

export interface RedirectDecision {
  target?: string;
  shouldRender: boolean;
}

/** The ten ordered rules; rule 5 sets a target but lets later rules replace it. */
export function decideRouteRedirect({ pathname, search, signedIn, language, enableRedirect = true }: RedirectInput): RedirectDecision {
  if (!enableRedirect) return { shouldRender: true };
  const policy = resolveBrandRoutePolicy({ brandId: getCurrentBrand(), pathname, search });
  if (policy.action === 'redirect') return { target: policy.target, shouldRender: false };
  const legacy = resolveLegacyRouteRedirect({ pathname, search });
  if (legacy) {
    console.log('Redirecting legacy app route:', legacy);
    return { target: legacy, shouldRender: false };
  }
  const trimmed = withoutTrailingSlash(pathname);
  const query = new URLSearchParams(search);
  if ((trimmed === '/en/scholar-search' || trimmed === '/zh/scholar-search') && signedIn && query.get('f') !== 'nav') {
    const target = `/app/search${search}`;
    console.log('Redirecting from scholar-search to app/search:', target);
    return { target, shouldRender: false };
  }
  let pending: string | undefined;
  if (trimmed.startsWith('/scholar-search')) {
    pending = `${trimmed.replace('/scholar-search', `/${language}/scholar-search`)}${search}`;
  }
  if (trimmed === '/search') {
    const target = `/app/search${search}`;
    console.log('Redirecting from scholar-search to app/search:', target);
    return { target, shouldRender: false };
  }
  if (pathname.includes('tools/kestrin')) {
    return { target: `${trimmed.replace('tools/kestrin', 'agents/kestrin')}${search}`, shouldRender: false };
  }
  for (const from of ['scholar-search/shared', 'search/shared']) {
    if (pathname.includes(from)) {
      const target = `${trimmed.replace(from, 'app/shared')}${search}`;
      console.log('Redirecting from search/shared to app/shared:', target);
      return { target, shouldRender: false };
    }
  }
  if (pending) return { target: pending, shouldRender: true };
  console.log('No redirect needed, continuing normal execution');
  return { shouldRender: true };
}

export function useRouteRedirect({ enableRedirect = true }: { enableRedirect?: boolean } = {}): { shouldRender: boolean } {
  const [shouldRender, setShouldRender] = useState(false);
  useEffect(() => {
    try {
      const { pathname, search } = window.location;
      const decision = decideRouteRedirect({
        pathname,
        search,
        enableRedirect,
        signedIn: StorageTTL.get(STORAGE_KEYS.USER_DATA) !== null,
        language: getCachedLanguage(),
      });
      if (decision.target !== undefined) window.location.replace(decision.target);
      if (decision.shouldRender) setShouldRender(true);
    } catch (error) {
      console.error('Error in route redirect logic:', error);
      setShouldRender(true);
    }
    // Runs when the root mounts (the flag is fixed for the root's life).
  }, [enableRedirect]);
  return { shouldRender };
}
