import { FeedsLanding } from '@site/feeds/FeedsLanding';
import { pageMetadata } from '@site/seo';

export const metadata = pageMetadata('feeds', 'zh');

export default function Page() {
  return <FeedsLanding />;
}
