// The structured data of the language frame: the web site with its search action.
import { getBrandSiteName } from '@tessarka/common/brand';

export const SITE_ADDRESS = process.env.NEXT_PUBLIC_DOMAIN_URL || 'https://tessarka.app';

export function websiteJsonLd(lang: string) {
  return {
    '@context': 'https://schema.org',
    '@type': 'WebSite',
    name: getBrandSiteName(),
    url: SITE_ADDRESS,
    inLanguage: lang,
    potentialAction: {
      '@type': 'SearchAction',
      target: `${SITE_ADDRESS}/${lang}/search?q={query}`,
      'query-input': 'required name=query',
    },
  };
}

export function WebsiteJsonLd({ lang }: { lang: string }) {
  // "<" is escaped so no text of the record can close the script element.
  const json = JSON.stringify(websiteJsonLd(lang)).replace(/</g, '\\u003c');
  return <script type="application/ld+json" dangerouslySetInnerHTML={{ __html: json }} />;
}
