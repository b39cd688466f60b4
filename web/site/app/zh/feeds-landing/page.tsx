import { FeedsLanding } from '../../../src/feeds/FeedsLanding';
import { pageMetadata } from '../../../src/seo';

export const metadata = pageMetadata('feeds', 'zh');

export default function Page() {
  return <FeedsLanding />;
}
