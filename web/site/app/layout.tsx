import Script from 'next/script';
import type { ReactNode } from 'react';

import { DesktopBridge } from '@site/components/DesktopBridge';
import { pageMetadata } from '@site/seo';

export const metadata = pageMetadata('default');

// The operating-system class on the root element, set as the workspace's boot sets it.
const OS_CLASS_SCRIPT =
  '(function(){try{var c=document.documentElement.classList;c.remove("os-mac","os-win");var u=navigator.userAgent;' +
  'if(/Mac|Macintosh|Mac OS X/i.test(u))c.add("os-mac");else if(/Windows/i.test(u))c.add("os-win")}catch(e){}})();';

// Moves a route handed over in `__tessarka_route` into the address before the site's scripts read it.
const ROUTE_SCRIPT = process.env.TSR_ROUTE_SCRIPT ?? '';

const GTAG_ID = process.env.NEXT_PUBLIC_GTAG_ID ?? '';

function AdvertisingTag({ id }: { id: string }) {
  const setup =
    'window.dataLayer=window.dataLayer||[];function gtag(){dataLayer.push(arguments);}' +
    `gtag('js',new Date());gtag('config',${JSON.stringify(id).replace(/</g, '\\u003c')});`;
  return (
    <>
      <Script id="gtag-src" strategy="afterInteractive" src={`https://www.googletagmanager.com/gtag/js?id=${encodeURIComponent(id)}`} />
      <Script id="gtag-setup" strategy="afterInteractive" dangerouslySetInnerHTML={{ __html: setup }} />
    </>
  );
}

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
        {GTAG_ID.trim() !== '' && <AdvertisingTag id={GTAG_ID.trim()} />}
      </body>
    </html>
  );
}
