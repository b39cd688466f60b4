// Share links: a search share opens the shared page with the share tracking parameters; a review
// share opens the public site's review page.
import { getSharedUtmRaw, getSiteUrl } from '@tessarka/common/env';
import { pageOrigin } from '../../utils/url';

/** The link with the share tracking parameters set on its query (same names replaced). */
export function withUtm(link: string, tracking: string = getSharedUtmRaw()): string {
  const text = tracking.replace(/^\?/, '');
  if (!text) return link;
  try {
    const url = new URL(link);
    for (const [name, value] of new URLSearchParams(text)) url.searchParams.set(name, value);
    return url.toString();
  } catch {
    return `${link}${link.includes('?') ? '&' : '?'}${text}`;
  }
}

export interface ShareLinkInput {
  shareType: string;
  shareResult: unknown;
  currentLang: string;
  base?: string;
}


/** The link the dialog shows, or null without a share result. */
export function shareLinkOf({ shareType, shareResult, currentLang, base }: ShareLinkInput): string | null {
  const root = (base ?? getSiteUrl() ?? pageOrigin()).replace(/\/+$/, '');
  if (shareType === 'survey') {
    const id = typeof shareResult === 'string' ? shareResult : (shareResult as { shareId?: unknown } | null)?.shareId;
    if (typeof id !== 'string' || id === '') return null;
    return `${root}/${currentLang}/survey/${encodeURIComponent(id)}?lang=${encodeURIComponent(currentLang)}`;
  }
  const shareId = (shareResult as { shareId?: unknown } | null)?.shareId;
  if (typeof shareId !== 'string' || shareId === '') return null;
  return withUtm(`${root}/app/shared/${encodeURIComponent(shareId)}`);
}
