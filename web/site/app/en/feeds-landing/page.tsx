import { FeedsLanding } from '../../../src/feeds/FeedsLanding';
import { pageMetadata } from '../../../src/seo';

export const metadata = pageMetadata('feeds', 'en');

export default function Page() {
  return <FeedsLanding />;
}
