import { AntdRegistry } from '@ant-design/nextjs-registry';
import type { ReactNode } from 'react';

import { SiteProviders } from './SiteProviders';

/** The component kit's styles collected into the exported HTML, around the site's providers. */
export function SiteFrame({ children }: { children: ReactNode }) {
  return (
    <AntdRegistry>
      <SiteProviders>{children}</SiteProviders>
    </AntdRegistry>
  );
}
