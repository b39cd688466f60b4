// The extracted columns' cells of the verified papers table: rebuilt on every change of rows or
// columns, and asked for in one batch once the search task is not running (also when it just
// ended, so no cell stays pending). A cell that failed can be asked for again.
import { useCallback, useEffect, useReducer, useRef } from 'react';
import { useTranslation } from 'react-i18next';

import { projectsService, searchService } from '../../../api/services';
import { applyBatch, collectBatch, failureReason, rebuildCellMap, settlePending, type BatchRequest, type CellMap, type ColumnDef } from '../searchTableModel';

export function useExtractionCells(options: { sessionId: string; inProject: boolean; pending: boolean; runIds: string[]; columns: ColumnDef[] }) {
  const { sessionId, inProject, pending, runIds, columns } = options;
  const { t } = useTranslation();
  const cells = useRef<CellMap>(new Map());
  const [, forceRender] = useReducer((n: number) => n + 1, 0);

  const requestBatch = useCallback(
    async (request: BatchRequest) => {
      // A cell the answer leaves out failed for that; a failed call fails them all for its reason.
      let reason = t('search.searchTable.cellNotReturned');
      try {
        const answer = inProject
          ? await projectsService.projectPaperBatchExa(sessionId, request.fields, request.runIds)
          : await searchService.tableBatchExa(request.runIds, request.fields);
        applyBatch(cells.current, answer, inProject ? 'runId' : 'column');
      } catch (error) {
        console.error(error);
        reason = failureReason(error, reason);
      }
      forceRender();
      requestAnimationFrame(() => {
        settlePending(cells.current, reason, request);
        forceRender();
      });
    },
    [inProject, sessionId, t],
  );

  useEffect(() => {
    cells.current = rebuildCellMap(cells.current, runIds, columns);
    forceRender();
    if (pending) return;
    const request = collectBatch(cells.current);
    if (request) void requestBatch(request);
  }, [runIds, columns, pending, requestBatch]);

  const retry = (runId: string, column: ColumnDef) => {
    const cell = cells.current.get(runId)?.get(column.table_name);
    if (!cell) return;
    cell.status = 'pending';
    forceRender();
    void requestBatch({ runIds: [runId], fields: [{ table_name: column.table_name, describe: column.describe }] });
  };

  return { cells, retry };
}
