import type { ReactNode } from 'react';

import { LanguageProvider } from '@site/components/LanguageProvider';
import { WebsiteJsonLd } from '@site/components/WebsiteJsonLd';
import { pageMetadata } from '@site/seo';

export const metadata = pageMetadata('default', 'en');

export default function LanguageLayout({ children }: { children: ReactNode }) {
  return (
    <>
      <WebsiteJsonLd lang="en" />
      <LanguageProvider initialLanguage="en">{children}</LanguageProvider>
    </>
  );
}
