import { PaperPage } from '../../../src/paper/PaperPage';
import { pageMetadata } from '../../../src/seo';

export const metadata = pageMetadata('paper', 'en');

export default function Page() {
  return <PaperPage />;
}
