// Selection actions over the verified papers (add to library, add to a project) and the layout switch.
import { Button, Checkbox, message } from 'antd';
import { useTranslation } from 'react-i18next';

import { projectsService } from '../../../api/services';
import { EVENT_BUS_KEY, getGlobalEventBus } from '../../../lib/eventBus';
import { claimFailure } from '../../../lib/failure';
import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import type { EventNode } from '../../../entities/chat';
import type { CellMap } from '../../search';
import { showChooseProjectModal } from '../../projects';
import { quickSearchActions, type WithQuickSearch } from '../../../entities/quickSearch';
import { signInLogto, userSelectors } from '../../../entities/user';

type Metadata = Record<string, unknown> & { pdf_url?: unknown };

/** The extracted columns a project import carries for one paper: every cell the table holds for its row. */
export function projectColumns(cells: CellMap, runId: string) {
  return [...(cells.get(runId)?.values() ?? [])].map(({ table_name, describe, content }) => ({
    table_name,
    describe,
    content: content ?? '',
  }));
}

/** The move dialog's entry for one verified paper. */
export function moveLibsEntry(node: EventNode) {
  const data = node.end?.data ?? {};
  const metadata = (data.metadata ?? {}) as Metadata;
  const hasPdf = metadata.pdf_url !== undefined && metadata.pdf_url !== null && metadata.pdf_url !== '';
  return {
    type: hasPdf ? 'url' : 'text',
    title: typeof data.action === 'string' ? data.action : '',
    url: metadata.pdf_url,
    content: hasPdf ? null : data.content,
    metadata,
    source: 'search',
  };
}

export interface ResultToolbarProps {
  rows: EventNode[];
  /** The table's extracted cells: run id -> column name -> cell. */
  getColumns?: () => CellMap;
}

export function ResultToolbar({ rows, getColumns }: ResultToolbarProps) {
  const { t } = useTranslation();
  const dispatch = useAppDispatch();
  const signedIn = useAppSelector(userSelectors.isRegisteredLogin);
  const layout = useAppSelector((state: WithQuickSearch) => state.quickSearch.searchLayout);
  const selected = useAppSelector((state: WithQuickSearch) => state.quickSearch.selectedSearchResults) as string[];
  const ids = rows.map((row) => row.runId);
  const chosen = rows.filter((row) => selected.includes(row.runId));
  const all = ids.length > 0 && chosen.length === ids.length;
  const clear = () => dispatch(quickSearchActions.setSelectedSearchResults([]));

  const addToLibrary = () => {
    if (!signedIn) {
      void signInLogto();
      return;
    }
    getGlobalEventBus().emit(EVENT_BUS_KEY.openMoveLibsModal, { isBatch: true, params: chosen.map(moveLibsEntry) });
    clear();
  };

  const addToProjects = () => {
    // Read now: the chooser is a separate root, and the table may re-render while it is open.
    const cells = getColumns?.() ?? new Map();
    const papers = chosen.map((row) => ({
      metadata: row.end?.data?.metadata ?? {},
      columns: projectColumns(cells, row.runId),
    }));
    void showChooseProjectModal({
      onConfirm: async (project) => {
        try {
          const results = await Promise.allSettled(
            // The batch's own notice tells each failed import, in place of the window's network
            // notice: each failure is claimed as it comes, not once all have settled.
            papers.map((paper) =>
              projectsService
                .addToProject({
                  collection_id: project.id,
                  paper: { data: paper.metadata, type: 'deep_search' },
                  columns: paper.columns,
                })
                .catch((error: unknown) => {
                  throw claimFailure(error);
                }),
            ),
          );
          for (const result of results) if (result.status === 'rejected') console.error('Failed to add to project:', result.reason);
          const count = results.filter((result) => result.status === 'fulfilled').length;
          const failed = results.length - count;
          // Nothing added is a failure, not "0 imported"; a partial result names both counts.
          if (count === 0) void message.error(t('projects.addFailed'));
          else if (failed > 0) void message.warning(t('projects.addPartial', { count, failed }));
          else void message.success(t('projects.addSuccess', { count }));
        } catch (error) {
          console.error('Failed to add to project:', error);
        } finally {
          clear();
        }
      },
    });
  };

  return (
    <div className="tsr-result-toolbar">
      <div className="tsr-result-toolbar-left">
        <Checkbox
          aria-label={t('search.selectAll')}
          checked={all}
          indeterminate={chosen.length > 0 && !all}
          onChange={(event) => dispatch(quickSearchActions.setSelectedSearchResults(event.target.checked ? ids : []))}
        />
        {chosen.length > 0 && (
          <>
            <span className="tsr-selected-count">{t('search.selectedCount', { count: chosen.length })}</span>
            <Button size="small" onClick={addToLibrary}>
              {t('search.searchTool.addToLibrary')}
            </Button>
            <Button size="small" onClick={addToProjects}>
              {t('search.searchTable.addSelectedToProject')}
            </Button>
          </>
        )}
      </div>
      <div className="tsr-result-toolbar-right" role="group">
        {(['list', 'table'] as const).map((value) => (
          <Button
            key={value}
            size="small"
            type={layout === value ? 'primary' : 'default'}
            aria-pressed={layout === value}
            onClick={() => dispatch(quickSearchActions.setSearchLayout(value))}
          >
            {value === 'list' ? t('search.resultLayout.listView') : t('search.resultLayout.tableView')}
          </Button>
        ))}
      </div>
    </div>
  );
}
