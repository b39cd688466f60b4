// The redirect pages' one job: keep the page's language for the workspace and hand over to its
// search, leaving no history entry. The exported pages run this as an inline script before any of
// the site's bundles load; the component runs it when the page is reached without a full load.
import { isSiteLanguage, rememberLanguage } from './localeLanguage';
import { pageNavigation } from './pageNavigation';

export const SEARCH_ROUTE = '/app/search';

declare global {
  interface Window {
    __tsrLeavingForSearch?: boolean;
  }
}

export function leaveForSearch(lang: string | null): void {
  // Once the page is on its way, a second hand-over would only restart the navigation.
  if (window.__tsrLeavingForSearch) return;
  window.__tsrLeavingForSearch = true;
  try {
    if (lang !== null && isSiteLanguage(lang)) rememberLanguage(lang);
  } catch (error) {
    console.error('Failed to update localStorage:', error);
  }
  pageNavigation.replace(SEARCH_ROUTE);
}
