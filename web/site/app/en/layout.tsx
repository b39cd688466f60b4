import type { ReactNode } from 'react';

import { LanguageProvider } from '../../src/components/LanguageProvider';
import { WebsiteJsonLd } from '../../src/components/WebsiteJsonLd';
import { pageMetadata } from '../../src/seo';

export const metadata = pageMetadata('default', 'en');

export default function LanguageLayout({ children }: { children: ReactNode }) {
  return (
    <>
      <WebsiteJsonLd lang="en" />
      <LanguageProvider initialLanguage="en">{children}</LanguageProvider>
    </>
  );
}
