// The paper table with N generated verified papers (N from "?rows="), for the table bench; also
// exposes the sort, filter and cell-map steps for timing on the same rows.
import '../../web/workspace/src/i18n';
import 'antd/dist/reset.css';

import { configureStore } from '@reduxjs/toolkit';
import { createRoot } from 'react-dom/client';
import { I18nextProvider } from 'react-i18next';
import { Provider } from 'react-redux';
import { MemoryRouter } from 'react-router-dom';

import i18n from '../../web/workspace/src/i18n';
import { rebuildCellMap, collectBatch } from '../../web/workspace/src/features/search/searchTableModel';
import { SearchTable, type PaperRow } from '../../web/workspace/src/features/search/views/SearchTable';
import { passesVerifierFilter, sortVerifierContents1 } from '../../web/workspace/src/entities/chat';
import { rootReducer } from '../../web/workspace/src/app/store/createAppStore';

const count = Number(new URLSearchParams(window.location.search).get('rows') ?? '50');

function makeRows(n: number): PaperRow[] {
  return Array.from({ length: n }, (_, i) => ({
    nodeId: `run-${i}`,
    matchLevel: i % 3 === 0 ? 'perfect' : 'partial',
    criteria: ['topic'],
    timestamp: i,
    node: {
      end: {
        data: {
          action: `Paper ${i}: graph networks for molecular property prediction`,
          metadata: {
            authors: 'A. One, B. Two, C. Three, D. Four, E. Five',
            authorships: [{ institutions: [{ display_name: 'Institute of Graphs' }] }],
            citations: (i * 37) % 1000,
            venue: 'Journal of Chemical Learning',
            jcr: { if: 4.2, if_quartile: 'Q1' },
            year: 2000 + (i % 25),
            final_score: (i % 100) / 100,
          },
        },
      },
    },
  })) as PaperRow[];
}

const rows = makeRows(count);
const store = configureStore({
  reducer: rootReducer,
  middleware: (getDefault) => getDefault({ serializableCheck: false, immutableCheck: false }),
});

// Sort + filter + cell map over the same rows, for the linearity check.
(window as unknown as { timeSteps: () => number }).timeSteps = () => {
  const columns = ['method', 'problem', 'task'].map((table_name) => ({ table_name, describe: table_name }));
  const filters = { relevance: ['Perfect'], years: ['2001', '2002'], criteria: ['topic'], options: { years: ['2001', '2002', '2003'] } };
  const start = performance.now();
  for (let k = 0; k < 5; k += 1) {
    const sorted = sortVerifierContents1(rows as never, 'general');
    const shown = sorted.filter((r) => passesVerifierFilter(r as never, filters));
    const map = rebuildCellMap(new Map(), shown.map((r) => r.nodeId as string), columns);
    collectBatch(map);
  }
  return (performance.now() - start) / 5;
};

createRoot(document.getElementById('root')!).render(
  <Provider store={store}>
    <I18nextProvider i18n={i18n}>
      <MemoryRouter initialEntries={['/app/search/s-bench']}>
        <div style={{ height: 760 }}>
          <SearchTable sessionId="s-bench" rows={rows} />
        </div>
      </MemoryRouter>
    </I18nextProvider>
  </Provider>,
);
(window as unknown as { mountedAt: number }).mountedAt = performance.now();
