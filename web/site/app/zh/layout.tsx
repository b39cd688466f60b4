import type { ReactNode } from 'react';

import { LanguageProvider } from '@site/components/LanguageProvider';
import { WebsiteJsonLd } from '@site/components/WebsiteJsonLd';
import { pageMetadata } from '@site/seo';

export const metadata = pageMetadata('default', 'zh');

export default function LanguageLayout({ children }: { children: ReactNode }) {
  return (
    <>
      <WebsiteJsonLd lang="zh" />
      <LanguageProvider initialLanguage="zh">{children}</LanguageProvider>
    </>
  );
}
