import { LegalArticle } from '@site/legal/LegalArticle';
import { TERMS_OF_SERVICE } from '@site/legal/texts';
import { pageMetadata } from '@site/seo';

export const metadata = pageMetadata('terms');

export default function Page() {
  return <LegalArticle text={TERMS_OF_SERVICE} />;
}
