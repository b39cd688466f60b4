// The sidebar's navigation entries, which entries are shown, and which one is selected.
import { BookOutlined, MessageOutlined, SearchOutlined } from '@ant-design/icons';
import type { ReactNode } from 'react';

import { isNavItemEnabled } from '@tessarka/common/brand';

export const MORE_KEY = '__more__';

export interface MenuEntry {
  key: string;
  icon?: ReactNode;
  label?: ReactNode;
  title?: string;
  visible?: boolean;
  children?: MenuEntry[];
  popupClassName?: string;
}

export type SanitizedMenuEntry = Omit<MenuEntry, 'visible' | 'children'> & { children?: SanitizedMenuEntry[] };

export function sanitizeMenuItem(entry: MenuEntry | null | undefined): SanitizedMenuEntry | null {
  if (!entry || entry.visible === false) return null;
  const { visible: _visible, children, ...rest } = entry;
  if (!children) return rest;
  const kept = children.map(sanitizeMenuItem).filter((child): child is SanitizedMenuEntry => child !== null);
  return kept.length ? { ...rest, children: kept } : null;
}

/** The selected entry for a clean path. */
export function selectedMenuKey(cleanPath: string): string {
  if (cleanPath === '/feeds') return '/feeds';
  if (cleanPath.startsWith('/app/library')) return '/app/library';
  if (cleanPath.startsWith('/app/project')) return '/app/projects';
  if (cleanPath.startsWith('/app/tavrix')) return '/app/tavrix';
  if (cleanPath.startsWith('/app/agent')) return '/app/agent';
  return cleanPath;
}

export const AGENT_TAB_KEYS = ['/agents/kestrin', '/agents/literature-matrix'];

/** Every entry of the workspace; the brand's navigation items decide which stay. */
export function buildMenuEntries(t: (key: string) => string, inPartnerOrganisation = false): MenuEntry[] {
  return [
    { key: '/app/search', icon: <SearchOutlined />, label: t('common.navigation.search'), visible: isNavItemEnabled('search') },
    { key: '/app/scholar-qa', icon: <MessageOutlined />, label: 'Agent', visible: isNavItemEnabled('scholarQA') },
    { key: '/app/library', icon: <BookOutlined />, label: t('common.navigation.knowledge'), visible: isNavItemEnabled('library') },
    { key: '/app/agent', label: 'Agent workflows', visible: isNavItemEnabled('agent') },
    { key: '/app/partner-search', label: 'Partner search', visible: isNavItemEnabled('partnerSearch') && inPartnerOrganisation },
    {
      key: MORE_KEY,
      label: t('common.navigation.more'),
      children: [
        { key: '/app/tavrix', label: 'Tavrix', visible: isNavItemEnabled('tavrix') },
        { key: '/app/agents/idea-discovery', label: 'Idea discovery', visible: isNavItemEnabled('ideaDiscovery') },
        { key: '/agents/kestrin', label: 'Kestrin', visible: isNavItemEnabled('kestrin') },
        { key: '/app/projects', label: 'Projects', visible: isNavItemEnabled('projects') },
      ],
    },
  ];
}
