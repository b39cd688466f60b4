// Which page the drawer's create button opens, by the current page and the enabled pages.
export const APP_ROUTE_SEARCH = '/app/search';
export const APP_ROUTE_LIBRARY = '/app/library';
export const APP_ROUTE_SCHOLAR_QA = '/app/scholar-qa';

export interface CreateNavigationFlags {
  isAppChat: boolean;
  isScholarQA: boolean;
  isSearch: boolean;
  isLibrary: boolean;
  isSearchEnabled: boolean;
  isLibraryEnabled: boolean;
  isScholarQAEnabled: boolean;
}

export type CreateNavigationTarget = typeof APP_ROUTE_SEARCH | typeof APP_ROUTE_LIBRARY | typeof APP_ROUTE_SCHOLAR_QA;

export function resolveCreateNavigationTarget(flags: CreateNavigationFlags): CreateNavigationTarget | null {
  const search = flags.isSearchEnabled ? APP_ROUTE_SEARCH : null;
  const library = flags.isLibraryEnabled ? APP_ROUTE_LIBRARY : null;
  const scholarQA = flags.isScholarQAEnabled ? APP_ROUTE_SCHOLAR_QA : null;
  if (flags.isAppChat || flags.isScholarQA) return scholarQA ?? library ?? search;
  if (flags.isSearch) return search ?? library ?? scholarQA;
  return library ?? scholarQA ?? search;
}
