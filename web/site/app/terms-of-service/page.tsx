import { LegalArticle } from '../../src/legal/LegalArticle';
import { TERMS_OF_SERVICE } from '../../src/legal/texts';
import { pageMetadata } from '../../src/seo';

export const metadata = pageMetadata('terms');

export default function Page() {
  return <LegalArticle text={TERMS_OF_SERVICE} />;
}
