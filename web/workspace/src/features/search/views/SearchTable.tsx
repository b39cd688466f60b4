// The verified papers as a virtual table: fixed bibliographic columns, the match level and
// extracted columns whose cells the service fills from each column's prompt. The same component
// shows a project's papers in project mode.
import { Button, Table } from 'antd';
import {
  forwardRef,
  useCallback,
  useEffect,
  useImperativeHandle,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type MouseEvent as ReactMouseEvent,
  type ReactNode,
} from 'react';
import { useTranslation } from 'react-i18next';

import { STORAGE_KEYS } from '@tessarka/common/storage';
import { useAppDispatch } from '../../../store/hooks';
import type { HiddenColumnsKey } from '../../../store/storedKeys';
import { chatActions } from '../../../entities/chat';
import { useCellEditing } from '../hooks/useCellEditing';
import { useExtractionCells } from '../hooks/useExtractionCells';
import { useSearchMoreButton } from '../hooks/useSearchMoreButton';
import { useTableColumns } from '../hooks/useTableColumns';
import { headerCheckState, ROWS_PER_PAGE, scrollWidthOf, type CellMap, type PaperRow } from '../searchTableModel';
import { tableColumns } from './searchTableColumns';
import { useExtractedLabel } from './searchTableParts';
import './searchTable.css';

export type { PaperRow };

export interface SearchTableProps {
  sessionId: string;
  className?: string;
  rows: PaperRow[];
  editableKeys?: string[];
  selectedRows?: string[];
  setSelectedRows?: (ids: string[]) => void;
  hasMore?: boolean;
  inProject?: boolean;
  /** True while the search task runs: no extraction is asked for until it ends. */
  pending?: boolean;
  onTitleClick?: (row: PaperRow, event: ReactMouseEvent) => void;
  onSearchMore?: () => void;
  isTaskInProgress?: boolean;
  /** The project table's callers name the mode and the hidden-list key explicitly. */
  mode?: 'project';
  hiddenColumnsKey?: HiddenColumnsKey;
  /** What the body shows without rows, in place of the kit's "No data". */
  empty?: ReactNode;
}

export interface SearchTableHandle {
  getColumns: () => CellMap;
}

const HEADER_HEIGHT = 39;
const PLACEHOLDER_HEIGHT = 200;
const BODY_SELECTOR = '.ant-table-body, .ant-table-tbody-virtual-holder';

export const SearchTable = forwardRef<SearchTableHandle, SearchTableProps>(function SearchTable(
  {
    sessionId,
    className,
    rows,
    editableKeys = [],
    selectedRows = [],
    setSelectedRows,
    hasMore,
    inProject: inProjectProp = false,
    pending = false,
    onTitleClick,
    onSearchMore,
    isTaskInProgress,
    mode,
    hiddenColumnsKey,
    empty,
  },
  ref,
) {
  const { t } = useTranslation();
  const dispatch = useAppDispatch();
  const inProject = inProjectProp || mode === 'project';
  const hiddenKey =
    hiddenColumnsKey ?? (inProject ? STORAGE_KEYS.PROJECT_TABLE_HIDDEN_COLUMNS : STORAGE_KEYS.SEARCH_TABLE_HIDDEN_COLUMNS);

  const wrapper = useRef<HTMLDivElement>(null);
  const [page, setPage] = useState(1);
  const [height, setHeight] = useState<number | null>(null);

  const bodyElement = useCallback(() => wrapper.current?.querySelector<HTMLElement>(BODY_SELECTOR) ?? null, []);
  const scrollRight = useCallback(() => {
    requestAnimationFrame(() => {
      const body = bodyElement();
      if (body) body.scrollLeft = body.scrollWidth;
    });
  }, [bodyElement]);

  const columns = useTableColumns({ sessionId, inProject, hiddenKey, clearSelection: setSelectedRows, scrollRight });

  const visibleRows = useMemo(() => rows.slice(0, page * ROWS_PER_PAGE), [rows, page]);
  const visibleIds = useMemo(() => visibleRows.map((row) => row.nodeId), [visibleRows]);

  useEffect(() => {
    if (inProject) return;
    dispatch(chatActions.setVerifyCount(rows.filter((row) => row.matchLevel === 'perfect').length));
  }, [dispatch, rows, inProject]);

  const { cells, retry } = useExtractionCells({ sessionId, inProject, pending, runIds: visibleIds, columns: columns.lists.active });
  useImperativeHandle(ref, () => ({ getColumns: () => cells.current }), [cells]);

  // Height of the scroll area.
  useLayoutEffect(() => {
    const measure = () => {
      const element = wrapper.current;
      if (element) setHeight(Math.max(0, element.clientHeight - HEADER_HEIGHT));
    };
    measure();
    window.addEventListener('resize', measure);
    return () => window.removeEventListener('resize', measure);
  }, []);

  const searchMoreAllowed = !inProject && !!onSearchMore && !isTaskInProgress && !hasMore;
  const searchMore = useSearchMoreButton(searchMoreAllowed, wrapper, bodyElement);

  const editor = useCellEditing((key) => inProject && editableKeys.includes(key));
  const checkState = useMemo(() => headerCheckState(visibleIds, selectedRows), [visibleIds, selectedRows]);
  const selected = useMemo(() => new Set(selectedRows), [selectedRows]);
  const extractedLabel = useExtractedLabel();

  const tableColumnList = tableColumns({
    t,
    inProject,
    editableKeys,
    visibleIds,
    selectedRows,
    selected,
    checkState,
    setSelectedRows,
    columns,
    editor,
    cells: cells.current,
    extractedLabel,
    retry,
    onTitleClick,
  });
  const scrollX = scrollWidthOf(tableColumnList.slice(1).map((column) => column.width as number | undefined));

  return (
    <div ref={wrapper} className={`tsr-search-table${className ? ` ${className}` : ''}`}>
      <Table<PaperRow>
        virtual
        sticky
        size="small"
        rowKey="nodeId"
        pagination={false}
        columns={tableColumnList}
        dataSource={visibleRows}
        scroll={{ x: scrollX, y: height ?? PLACEHOLDER_HEIGHT }}
        locale={empty ? { emptyText: empty } : undefined}
      />
      {rows.length > visibleRows.length && (
        <Button
          className="tsr-table-load-more"
          onClick={() => {
            setPage((p) => p + 1);
            requestAnimationFrame(() => {
              const body = bodyElement();
              if (body) body.scrollTop = body.scrollHeight;
            });
          }}
        >
          {t('common.loadMore')}
        </Button>
      )}
      {searchMoreAllowed && searchMore.state !== 'hidden' && (
        <Button
          type="primary"
          className={`tsr-table-search-more${searchMore.state === 'leaving' ? ' tsr-table-search-more--leaving' : ''}`}
          onAnimationEnd={searchMore.settle}
          onClick={() => {
            searchMore.dismiss();
            onSearchMore?.();
          }}
        >
          {t('search.searchInputTool.searchMore')}
        </Button>
      )}
      {inProject && (
        <div className="tsr-table-footer">
          <span>{t('search.searchTable.showingPapers', { showing: visibleRows.length, total: rows.length })}</span>
          <span>{t('search.searchTable.columnsVisible', { count: tableColumnList.length - 2 })}</span>
        </div>
      )}
    </div>
  );
});
