import type { ReactNode } from 'react';

import { SiteFrame } from '@site/components/SiteFrame';

// Pages with content get the store and the component kit; the redirect pages leave before they
// would need either, so they load neither.
export default function PagesLayout({ children }: { children: ReactNode }) {
  return <SiteFrame>{children}</SiteFrame>;
}
