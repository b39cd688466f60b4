import type { ReactNode } from 'react';

import { AdvertisingTag } from '@site/components/AdvertisingTag';
import { DesktopBridge } from '@site/components/DesktopBridge';
import { pageMetadata } from '@site/seo';

export const metadata = pageMetadata('default');

// The operating-system class on the root element, set as the workspace's boot sets it.
const OS_CLASS_SCRIPT =
  '(function(){try{var c=document.documentElement.classList;c.remove("os-mac","os-win");var u=navigator.userAgent;' +
  'if(/Mac|Macintosh|Mac OS X/i.test(u))c.add("os-mac");else if(/Windows/i.test(u))c.add("os-win")}catch(e){}})();';

// Moves a route handed over in `__tessarka_route` into the address before the site's scripts read it.
const ROUTE_SCRIPT = process.env.TSR_ROUTE_SCRIPT ?? '';

export default function RootLayout({ children }: { children: ReactNode }) {
  return (
    <html lang="en" suppressHydrationWarning>
      <head>
        <script id="tsr-route" dangerouslySetInnerHTML={{ __html: ROUTE_SCRIPT }} />
      </head>
      <body>
        <script id="tsr-os-class" dangerouslySetInnerHTML={{ __html: OS_CLASS_SCRIPT }} />
        <DesktopBridge />
        {children}
        <AdvertisingTag id={process.env.NEXT_PUBLIC_GTAG_ID} />
      </body>
    </html>
  );
}
