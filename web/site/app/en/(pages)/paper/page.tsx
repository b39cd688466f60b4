import { PaperPage } from '@site/paper/PaperPage';
import { pageMetadata } from '@site/seo';

export const metadata = pageMetadata('paper', 'en');

export default function Page() {
  return <PaperPage />;
}
