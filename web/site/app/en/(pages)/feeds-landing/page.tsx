import { FeedsLanding } from '@site/feeds/FeedsLanding';
import { pageMetadata } from '@site/seo';

export const metadata = pageMetadata('feeds', 'en');

export default function Page() {
  return <FeedsLanding />;
}
