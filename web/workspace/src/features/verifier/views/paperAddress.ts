// Where a verified paper's title leads: the source page of scholar-index papers (http(s) only),
// else the public site's paper page for this verification.
import type { SearchStreamEvent } from '../../../entities/chat';
import { isHttpAddress } from '../../../utils/url';

export function paperAddress(end: SearchStreamEvent, rootRunId: string, language: string): string {
  const query = new URLSearchParams({ etd: String(end.event_id ?? ''), rtd: rootRunId, rnd: String(end.run_id ?? '') });
  return `/${encodeURIComponent(language)}/paper?${query.toString()}`;
}

export function titleAddress(end: SearchStreamEvent, rootRunId: string, language: string): string {
  const paper = (end.data?.metadata ?? {}) as Record<string, unknown>;
  if (String(paper.source ?? '').toLowerCase().includes('google')) {
    const outside = [paper.source_url, paper.url].find(isHttpAddress);
    if (typeof outside === 'string') return outside;
  }
  return paperAddress(end, rootRunId, language);
}
