// The header tabs. Each list is filtered once, when the page loads, by the brand's navigation items.
import { DESKTOP_BRAND_ID, getCurrentBrand, isNavItemEnabled } from '@tessarka/common/brand';
import { getMode } from '@tessarka/common/env';

export interface HeaderTab {
  key: string;
  path: string;
  label: string;
  dynamicTitle: boolean;
  navKey: string;
  visible?: boolean;
  hideInMobile?: boolean;
  localePath?: boolean;
}

export const KESTRIN_LABEL = 'Kestrin';

const HEADER_TABS: HeaderTab[] = [
  { key: 'scholarSearch', path: '/scholar-search?f=nav', label: 'navigate.scholarSearch', dynamicTitle: true, navKey: 'search' },
  { key: '/app/scholar-qa', path: '/app/scholar-qa', label: 'common.navigation.scholarQA', dynamicTitle: true, navKey: 'scholarQA' },
  { key: 'feeds-landing', path: '/feeds-landing', label: 'navigate.feeds', dynamicTitle: true, navKey: 'feeds' },
  { key: 'webapp', path: '/app/search', label: 'navigate.webApp', dynamicTitle: false, navKey: 'webapp' },
  { key: 'kestrin', path: '/agents/kestrin', label: KESTRIN_LABEL, dynamicTitle: false, navKey: 'kestrin' },
];

const LANDING_TABS: HeaderTab[] = [
  { key: 'scholarSearch', path: '/scholar-search?f=nav', label: 'navigate.scholarSearch', dynamicTitle: true, navKey: 'search', visible: true, hideInMobile: false, localePath: true },
  { key: '/app/scholar-qa', path: '/app/scholar-qa', label: 'common.navigation.scholarQA', dynamicTitle: true, navKey: 'scholarQA', visible: true, localePath: false },
  { key: 'kestrin', path: '/agents/kestrin', label: 'common.navigation.kestrin', dynamicTitle: false, navKey: 'kestrin', visible: true, localePath: false },
];

export const tabItems: HeaderTab[] = HEADER_TABS.filter((tab) => isNavItemEnabled(tab.navKey));
export const landingTabItems: HeaderTab[] = LANDING_TABS.filter((tab) => isNavItemEnabled(tab.navKey)).filter(
  (tab) => getMode() === 'development' || tab.visible,
);

/** The shown label: the desktop brand calls the scholar Q&A tab "Agent"; the rest is translated. */
export function tabLabel(tab: HeaderTab, t: (key: string) => string): string {
  if (tab.navKey === 'scholarQA' && getCurrentBrand() === DESKTOP_BRAND_ID) return 'Agent';
  return tab.label === KESTRIN_LABEL ? KESTRIN_LABEL : t(tab.label);
}

/** The document title for a path: the translated label of the tab on it, when that tab has one. */
export function titleForPath(tabs: HeaderTab[], pathname: string, t: (key: string) => string): string | null {
  const tab = tabs.find((candidate) => candidate.path === pathname && candidate.dynamicTitle);
  return tab ? t(tab.label) : null;
}

export const langPrefix = (language: string) => (language === 'zh' ? '/zh' : '/en');
