import { PaperPage } from '../../../src/paper/PaperPage';
import { pageMetadata } from '../../../src/seo';

export const metadata = pageMetadata('paper', 'zh');

export default function Page() {
  return <PaperPage />;
}
