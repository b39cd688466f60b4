import Script from 'next/script';

/** The inline set-up of the tag, the same as the workspace document's. */
export function advertisingSetup(id: string): string {
  return (
    'window.dataLayer=window.dataLayer||[];function gtag(){dataLayer.push(arguments);}' +
    `gtag('js',new Date());gtag('config',${JSON.stringify(id).replace(/</g, '\\u003c')});`
  );
}

/** Google's advertising tag after the page became interactive; nothing while the id is empty. */
export function AdvertisingTag({ id }: { id: string | undefined }) {
  const tagId = (id ?? '').trim();
  if (tagId === '') return null;
  return (
    <>
      <Script id="gtag-src" strategy="afterInteractive" src={`https://www.googletagmanager.com/gtag/js?id=${encodeURIComponent(tagId)}`} />
      <Script id="gtag-setup" strategy="afterInteractive" dangerouslySetInnerHTML={{ __html: advertisingSetup(tagId) }} />
    </>
  );
}
