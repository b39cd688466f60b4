import { LegalArticle } from '../../src/legal/LegalArticle';
import { PRIVACY_POLICY } from '../../src/legal/texts';
import { pageMetadata } from '../../src/seo';

export const metadata = pageMetadata('privacy');

export default function Page() {
  return <LegalArticle text={PRIVACY_POLICY} />;
}
