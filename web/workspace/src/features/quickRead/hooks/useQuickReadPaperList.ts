// Loads the references or the citing papers of a quick-read page.
import { useEffect, useState } from 'react';

import { quickReadService } from '../../../api';
import { listOfAnswer, type QuickReadListItem, type QuickReadPaper } from '../paperRecord';

export type PaperListKind = 'references' | 'citations';

export interface PaperListState {
  loading: boolean;
  failed: boolean;
  items: QuickReadListItem[];
}

export function useQuickReadPaperList(paper: QuickReadPaper, kind: PaperListKind, enabled = true): PaperListState {
  const [state, setState] = useState<PaperListState>({ loading: enabled, failed: false, items: [] });
  const paperId = paper.paper_id ?? paper.id;
  const source = paper.source;

  useEffect(() => {
    if (!enabled) return undefined;
    let live = true;
    setState({ loading: true, failed: false, items: [] });
    const record = { paper_id: paperId, source };
    const request =
      kind === 'references'
        ? quickReadService.fetchQuickReadPaperReferences(record)
        : quickReadService.fetchQuickReadPaperCitedBy(record);
    request.then(
      (answer) => live && setState({ loading: false, failed: false, items: listOfAnswer(answer) }),
      (error: unknown) => {
        console.warn(`Failed to load paper ${kind}:`, error);
        if (live) setState({ loading: false, failed: true, items: [] });
      },
    );
    return () => {
      live = false;
    };
  }, [enabled, kind, paperId, source]);

  return state;
}
