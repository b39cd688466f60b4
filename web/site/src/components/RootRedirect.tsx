'use client';
// The site's root page: straight to the workspace's search, storing nothing.
import { useEffect } from 'react';

import { SEARCH_ROUTE } from './LocaleSearchRedirect';

export function RootRedirect() {
  useEffect(() => {
    window.location.replace(SEARCH_ROUTE);
  }, []);
  return null;
}
