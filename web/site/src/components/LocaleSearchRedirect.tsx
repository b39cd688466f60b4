'use client';
// Stores the page's language and hands over to the workspace's search, leaving no history entry.
import { useEffect } from 'react';

import { isSiteLanguage, rememberLanguage } from '../lang/localeLanguage';
import { pageNavigation } from '../lang/pageNavigation';

export const SEARCH_ROUTE = '/app/search';

export function LocaleSearchRedirect({ lang }: { lang: string }) {
  useEffect(() => {
    try {
      if (isSiteLanguage(lang)) rememberLanguage(lang);
    } catch (error) {
      console.error('Failed to update localStorage:', error);
    }
    pageNavigation.replace(SEARCH_ROUTE);
  }, [lang]);
  return null;
}
