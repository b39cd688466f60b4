'use client';
// The site's root page: straight to the workspace's search, storing nothing.
import { useEffect } from 'react';

import { pageNavigation } from '../lang/pageNavigation';
import { SEARCH_ROUTE } from './LocaleSearchRedirect';

export function RootRedirect() {
  useEffect(() => {
    pageNavigation.replace(SEARCH_ROUTE);
  }, []);
  return null;
}
