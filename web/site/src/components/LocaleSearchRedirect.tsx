'use client';
// Stores the page's language and hands over to the workspace's search, leaving no history entry.
// The exported document does this in an inline script at once; the effect covers the rest.
import { useEffect } from 'react';

import { leaveForSearch } from '../lang/leaveForSearch';

export { SEARCH_ROUTE } from '../lang/leaveForSearch';

const LEAVE_SCRIPT = process.env.TSR_LEAVE_SCRIPT ?? '';

/** The inline form: the bundled hand-over, called with the page's language (or none). */
export function leaveScriptFor(lang: string | null): string {
  return `${LEAVE_SCRIPT};tsrLeave.leaveForSearch(${JSON.stringify(lang)});`;
}

export function LocaleSearchRedirect({ lang }: { lang: string }) {
  useEffect(() => {
    leaveForSearch(lang);
  }, [lang]);
  if (!LEAVE_SCRIPT) return null;
  return <script id="tsr-leave" dangerouslySetInnerHTML={{ __html: leaveScriptFor(lang) }} />;
}
