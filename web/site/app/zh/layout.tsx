import type { ReactNode } from 'react';

import { LanguageProvider } from '../../src/components/LanguageProvider';
import { WebsiteJsonLd } from '../../src/components/WebsiteJsonLd';
import { pageMetadata } from '../../src/seo';

export const metadata = pageMetadata('default', 'zh');

export default function LanguageLayout({ children }: { children: ReactNode }) {
  return (
    <>
      <WebsiteJsonLd lang="zh" />
      <LanguageProvider initialLanguage="zh">{children}</LanguageProvider>
    </>
  );
}
