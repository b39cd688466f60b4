// The search-engine metadata of each page, from the site's texts.
import type { Metadata } from 'next';

import { en, zh } from './i18n/texts';

export type MetaPage = 'default' | 'feeds' | 'paper' | 'privacy' | 'terms';

export function pageMetadata(page: MetaPage, lang: 'en' | 'zh' = 'en'): Metadata {
  const meta = (lang === 'zh' ? zh : en).meta;
  const pick = {
    default: [meta.defaultTitle, meta.defaultDescription],
    feeds: [meta.feedsTitle, meta.feedsDescription],
    paper: [meta.paperTitle, meta.paperDescription],
    privacy: [meta.privacyTitle, meta.privacyDescription],
    terms: [meta.termsTitle, meta.termsDescription],
  }[page];
  return { title: pick[0], description: pick[1], keywords: meta.keywords };
}
