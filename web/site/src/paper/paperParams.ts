// Which paper the paper page shows: the first row of the table whose query keys are present.

export type PaperRequest = Record<string, string | number | null>;

interface QueryLike {
  get(name: string): string | null;
}

const asNumber = (text: string | null): number | null => {
  if (text === null || text.trim() === '') return null;
  const value = Number(text);
  return Number.isFinite(value) ? value : null;
};

export function paperRequestFromQuery(query: QueryLike): PaperRequest | null {
  const vyd = query.get('vyd');
  if (vyd !== null) return { verify_id: asNumber(vyd), source: 'feed' };
  const pid = query.get('pid');
  if (pid !== null) return { paper_id: asNumber(pid), source: 'feed' };
  const rnd = query.get('rnd');
  const rtd = query.get('rtd');
  if (rnd !== null && rtd !== null) {
    return { event_id: asNumber(query.get('etd')), root_id: rtd, run_id: rnd, source: 'deep_search' };
  }
  const rstd = query.get('rstd');
  if (rstd !== null) return { result_id: rstd, source: 'quick_search' };
  const fpid = query.get('fpid');
  if (fpid !== null) return { fpaper_id: fpid, source: 'tsr_feed' };
  return null;
}

export const isAbortError = (error: unknown): boolean =>
  !!error && typeof error === 'object' && (error as { name?: unknown }).name === 'AbortError';

/** The text shown under "Error loading paper": the `message` of a JSON error text, else the text; nothing for an abort. */
export function paperErrorMessage(error: unknown, t: (key: string) => string = (key) => key): string | null {
  if (isAbortError(error)) return null;
  // A parser's or the network layer's own words mean nothing to a reader: say what happened.
  const name = error && typeof error === 'object' ? (error as { name?: unknown }).name : undefined;
  // The client's failure keeps the parser's error as its cause (a page or broken text in place of
  // the service's JSON).
  const cause = error && typeof error === 'object' ? (error as { cause?: unknown }).cause : undefined;
  const causeName = cause && typeof cause === 'object' ? (cause as { name?: unknown }).name : undefined;
  if (name === 'SyntaxError' || causeName === 'SyntaxError') return t('site.paper.errorUnreadable');
  if (name === 'TypeError') return t('site.paper.errorUnreachable');
  const text = error instanceof Error ? error.message : typeof error === 'string' ? error : String(error ?? '');
  try {
    const parsed: unknown = JSON.parse(text);
    if (parsed && typeof parsed === 'object' && typeof (parsed as { message?: unknown }).message === 'string') {
      return (parsed as { message: string }).message;
    }
  } catch {
    // a plain text
  }
  return text;
}
