import { LegalArticle } from '@site/legal/LegalArticle';
import { PRIVACY_POLICY } from '@site/legal/texts';
import { pageMetadata } from '@site/seo';

export const metadata = pageMetadata('privacy');

export default function Page() {
  return <LegalArticle text={PRIVACY_POLICY} />;
}
