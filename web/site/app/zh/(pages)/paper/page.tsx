import { PaperPage } from '@site/paper/PaperPage';
import { pageMetadata } from '@site/seo';

export const metadata = pageMetadata('paper', 'zh');

export default function Page() {
  return <PaperPage />;
}
