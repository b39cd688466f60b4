// The verified papers as a virtual table: fixed bibliographic columns, the match level and
// extracted columns whose cells the service fills from each column's prompt. The same component
// shows a project's papers in project mode.
import { DeleteOutlined, PlusOutlined } from '@ant-design/icons';
import { Button, Checkbox, Input, Popconfirm, Popover, Table, Tooltip } from 'antd';
import type { ColumnType } from 'antd/es/table';
import {
  forwardRef,
  useCallback,
  useEffect,
  useImperativeHandle,
  useLayoutEffect,
  useMemo,
  useReducer,
  useRef,
  useState,
  type MouseEvent as ReactMouseEvent,
} from 'react';
import { useTranslation } from 'react-i18next';

import { projectsService, searchService } from '../../../api/services';
import { getItem, setItem, STORAGE_KEYS } from '@tessarka/common/storage';
import { useAppDispatch } from '../../../store/hooks';
import { sanitizeHtml } from '../../../utils/sanitize';
import { chatActions } from '../../../entities/chat';
import {
  applyBatch,
  canAddColumn,
  collectBatch,
  DEFAULT_COLUMN_KEYS,
  failureReason,
  fixedCellText,
  headerCheckState,
  INITIAL_WIDTHS,
  moveColumn,
  PROJECT_COLUMN_KEYS,
  projectCellPatch,
  readHiddenColumns,
  rebuildCellMap,
  resizedWidth,
  ROWS_PER_PAGE,
  scrollWidthOf,
  settlePending,
  splitColumns,
  stripTags,
  SYSTEM_TABLE_NAMES,
  toggleAll,
  type BatchRequest,
  type CellMap,
  type ColumnDef,
  type FixedColumnKey,
} from '../searchTableModel';
import './searchTable.css';

type Rec = Record<string, unknown>;

/** A verified result as the table reads it. */
export interface PaperRow {
  nodeId: string;
  matchLevel?: string;
  node: { end: { id?: unknown; data: { action: string; metadata: Record<string, unknown> } } };
}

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
  hiddenColumnsKey?: string;
}

export interface SearchTableHandle {
  getColumns: () => CellMap;
}

const HEADER_HEIGHT = 39;
const PLACEHOLDER_HEIGHT = 200;
const BODY_SELECTOR = '.ant-table-body, .ant-table-tbody-virtual-holder';

const fixedLabelKey = (key: FixedColumnKey) => `search.searchTable.${key}`;

/** A cell with nothing to show: a dash, read out as "No value". */
function EmptyCell() {
  const { t } = useTranslation();
  return (
    <span className="tsr-table-empty">
      <span aria-hidden="true">{t('search.searchTable.emptyCell')}</span>
      <span className="tsr-table-hidden-label">{t('search.searchTable.emptyCellLabel')}</span>
    </span>
  );
}

function PendingDots() {
  return (
    <span className="tsr-table-dots" aria-busy="true">
      <i />
      <i />
      <i />
    </span>
  );
}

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
  },
  ref,
) {
  const { t } = useTranslation();
  const dispatch = useAppDispatch();
  const inProject = inProjectProp || mode === 'project';
  const hiddenKey =
    hiddenColumnsKey ?? (inProject ? STORAGE_KEYS.PROJECT_TABLE_HIDDEN_COLUMNS : STORAGE_KEYS.SEARCH_TABLE_HIDDEN_COLUMNS);

  const wrapper = useRef<HTMLDivElement>(null);
  const cells = useRef<CellMap>(new Map());
  const [, forceRender] = useReducer((n: number) => n + 1, 0);
  const [widths, setWidths] = useState<Record<string, number>>({ ...INITIAL_WIDTHS });
  const [page, setPage] = useState(1);
  const [lists, setLists] = useState<{ active: ColumnDef[]; deleted: ColumnDef[] }>({ active: [], deleted: [] });
  const [hidden, setHidden] = useState<FixedColumnKey[]>(() => readHiddenColumns(getItem(hiddenKey)));
  const [editing, setEditing] = useState<{ runId: string; key: string; text: string } | null>(null);
  const [height, setHeight] = useState<number | null>(null);
  const [searchMore, setSearchMore] = useState<'hidden' | 'shown' | 'leaving'>('hidden');
  const [editorOpen, setEditorOpen] = useState(false);
  const [newName, setNewName] = useState('');
  const [newPrompt, setNewPrompt] = useState('');
  const [patched, setPatched] = useState<Record<string, Rec>>({});
  const seenSession = useRef<string | null>(null);

  useImperativeHandle(ref, () => ({ getColumns: () => cells.current }), []);

  const bodyElement = useCallback(
    () => wrapper.current?.querySelector<HTMLElement>(BODY_SELECTOR) ?? null,
    [],
  );
  const scrollRight = useCallback(() => {
    requestAnimationFrame(() => {
      const body = bodyElement();
      if (body) body.scrollLeft = body.scrollWidth;
    });
  }, [bodyElement]);

  // Column definitions of the session.
  useEffect(() => {
    if (seenSession.current !== null && seenSession.current !== sessionId) setSelectedRows?.([]);
    seenSession.current = sessionId;
    if (!sessionId) return;
    let live = true;
    const load = inProject ? projectsService.getProjectExaColumns(sessionId) : searchService.tableExaColumns(sessionId);
    load
      .then((answer) => live && setLists(splitColumns((answer as { columns?: ColumnDef[] } | null)?.columns)))
      .catch((error) => {
        console.error(error);
        if (live) setLists({ active: [], deleted: [] });
      });
    return () => {
      live = false;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [sessionId, inProject]);

  const visibleRows = useMemo(() => rows.slice(0, page * ROWS_PER_PAGE), [rows, page]);
  const visibleIds = useMemo(() => visibleRows.map((row) => row.nodeId), [visibleRows]);

  useEffect(() => {
    if (inProject) return;
    dispatch(chatActions.setVerifyCount(rows.filter((row) => row.matchLevel === 'perfect').length));
  }, [dispatch, rows, inProject]);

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

  // Extraction: rebuilt on every change of rows or columns, and asked for once the task is not
  // running (also when it just ended, so no cell stays pending).
  useEffect(() => {
    cells.current = rebuildCellMap(cells.current, visibleIds, lists.active);
    forceRender();
    if (pending) return;
    const request = collectBatch(cells.current);
    if (request) void requestBatch(request);
  }, [visibleIds, lists.active, pending, requestBatch]);

  const retry = (runId: string, column: ColumnDef) => {
    const cell = cells.current.get(runId)?.get(column.table_name);
    if (!cell) return;
    cell.status = 'pending';
    forceRender();
    void requestBatch({ runIds: [runId], fields: [{ table_name: column.table_name, describe: column.describe }] });
  };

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

  // The floating "Search More": shown while scrolling down, leaving while scrolling up.
  const searchMoreAllowed = !inProject && !!onSearchMore && !isTaskInProgress && !hasMore;
  useEffect(() => {
    if (!searchMoreAllowed) {
      setSearchMore('hidden');
      return;
    }
    let body: HTMLElement | null = null;
    let lastTop = 0;
    let frame = 0;
    let tries = 0;
    const onScroll = () => {
      if (frame) return;
      frame = requestAnimationFrame(() => {
        frame = 0;
        if (!body) return;
        const top = body.scrollTop;
        if (top > lastTop) setSearchMore('shown');
        else if (top < lastTop) setSearchMore((state) => (state === 'shown' ? 'leaving' : state));
        lastTop = top;
      });
    };
    // The kit replaces the body element when the table goes from empty to filled (and back), so
    // the watch stays on and moves the listener to the body that is there now.
    const attach = () => {
      const found = bodyElement();
      if (found === body) return !!body;
      body?.removeEventListener('scroll', onScroll);
      body = found;
      lastTop = body?.scrollTop ?? 0;
      body?.addEventListener('scroll', onScroll, { passive: true });
      return !!body;
    };
    const observer = new MutationObserver(() => attach());
    if (wrapper.current) observer.observe(wrapper.current, { childList: true, subtree: true });
    attach();
    const timer = setInterval(() => {
      tries += 1;
      if (attach() || tries >= 50) clearInterval(timer);
    }, 100);
    return () => {
      observer.disconnect();
      clearInterval(timer);
      if (frame) cancelAnimationFrame(frame);
      body?.removeEventListener('scroll', onScroll);
    };
  }, [searchMoreAllowed, bodyElement]);

  const storeHidden = (next: FixedColumnKey[]) => {
    setHidden(next);
    setItem(hiddenKey, next);
  };

  const deleteColumn = (name: string) => {
    setLists((current) => moveColumn(current, name, 'deleted'));
    const post = inProject
      ? projectsService.projectPaperUpdateExaColumn(sessionId, name, undefined)
      : searchService.updateExaColumn(sessionId, name, undefined);
    post.catch((error) => {
      console.error(error);
      setLists((current) => moveColumn(current, name, 'active'));
    });
  };

  const restoreColumn = (name: string) => {
    setEditorOpen(false);
    setLists((current) => moveColumn(current, name, 'active'));
    scrollRight();
    const post = inProject
      ? projectsService.projectPaperUpdateExaColumn(sessionId, name, true)
      : searchService.updateExaColumn(sessionId, name, true);
    post.catch((error) => {
      console.error(error);
      setLists((current) => moveColumn(current, name, 'deleted'));
    });
  };

  const addColumn = () => {
    if (!canAddColumn(newName, newPrompt)) return;
    const column: ColumnDef = { table_name: newName.trim(), describe: newPrompt.trim(), exits: false };
    setLists((current) => ({ ...current, active: [...current.active.filter((c) => c.table_name !== column.table_name), column] }));
    setNewName('');
    setNewPrompt('');
    setEditorOpen(false);
    scrollRight();
  };

  const startResize = (key: string) => (event: ReactMouseEvent) => {
    event.preventDefault();
    event.stopPropagation();
    const startX = event.clientX;
    const startWidth = widths[key] ?? 120;
    const move = (e: MouseEvent) => setWidths((current) => ({ ...current, [key]: resizedWidth(startWidth, e.clientX - startX) }));
    const up = () => {
      window.removeEventListener('mousemove', move);
      window.removeEventListener('mouseup', up);
    };
    window.addEventListener('mousemove', move);
    window.addEventListener('mouseup', up);
  };

  const headerOf = (key: string, label: string, onDelete?: () => void) => (
    <div className="tsr-table-header" data-column={key}>
      <span className="tsr-table-header__label">{label}</span>
      {onDelete && (
        <Popconfirm
          title={t('search.searchTable.deleteColumnConfirm')}
          okText={t('common.confirm')}
          cancelText={t('common.cancel')}
          onConfirm={onDelete}
        >
          <Button
            type="text"
            size="small"
            className="tsr-table-header__delete"
            icon={<DeleteOutlined />}
            aria-label={t('search.searchTable.deleteColumn', { name: label })}
          />
        </Popconfirm>
      )}
      <span
        className="tsr-table-resize"
        role="separator"
        aria-orientation="vertical"
        aria-label={t('search.searchTable.resizeColumn', { name: label })}
        onMouseDown={startResize(key)}
      />
    </div>
  );

  const rowText = (row: PaperRow, key: FixedColumnKey) => {
    const paper = { ...row.node.end.data.metadata, ...(patched[row.nodeId] ?? {}) };
    const title = String(patched[row.nodeId]?.title ?? row.node.end.data.action ?? '');
    return fixedCellText(key, paper, title, row.matchLevel);
  };

  const saveEdit = () => {
    if (!editing) return;
    const { runId, key, text } = editing;
    setEditing(null);
    const patch = projectCellPatch(key, text);
    const [[field, value]] = Object.entries(patch);
    projectsService
      .projectPatchItem(runId, field, value)
      .then(() => {
        const local = key === 'authors' ? { authors: (value as string[]).join(', ') } : key === 'year' ? { year: text.trim() } : { [key]: text };
        setPatched((current) => ({ ...current, [runId]: { ...(current[runId] ?? {}), ...local } }));
      })
      .catch((error) => console.error(error));
  };

  const editableCell = (row: PaperRow, key: FixedColumnKey, content: JSX.Element | string) => {
    if (!inProject || !editableKeys.includes(key)) return content;
    if (editing && editing.runId === row.nodeId && editing.key === key) {
      return (
        <Input.TextArea
          autoFocus
          rows={2}
          value={editing.text}
          onChange={(event) => setEditing({ ...editing, text: event.target.value })}
          onBlur={saveEdit}
          onKeyDown={(event) => {
            if (event.key === 'Escape') setEditing(null);
            else if (event.key === 'Enter' && !event.shiftKey) {
              event.preventDefault();
              saveEdit();
            }
          }}
        />
      );
    }
    return (
      <div className="tsr-table-editable" onClick={() => setEditing({ runId: row.nodeId, key, text: rowText(row, key) })}>
        {content}
      </div>
    );
  };

  const fixedKeys = (inProject ? PROJECT_COLUMN_KEYS : DEFAULT_COLUMN_KEYS).filter((key) => !hidden.includes(key));
  const state = useMemo(() => headerCheckState(visibleIds, selectedRows), [visibleIds, selectedRows]);
  const selected = useMemo(() => new Set(selectedRows), [selectedRows]);

  const columns: ColumnType<PaperRow>[] = [
    {
      key: 'checkbox',
      width: 40,
      fixed: 'left',
      title: (
        <Checkbox
          aria-label={t('search.searchTable.selectAll')}
          checked={state === 'all'}
          indeterminate={state === 'some'}
          onChange={() => setSelectedRows?.(toggleAll(visibleIds, selectedRows))}
        />
      ),
      render: (_value, row) => (
        <Checkbox
          aria-label={t('search.searchTable.selectRow')}
          checked={selected.has(row.nodeId)}
          onChange={() =>
            setSelectedRows?.(selected.has(row.nodeId) ? selectedRows.filter((id) => id !== row.nodeId) : [...selectedRows, row.nodeId])
          }
        />
      ),
    },
    ...fixedKeys.map<ColumnType<PaperRow>>((key) => ({
      key,
      width: widths[key],
      fixed: key === 'title' ? 'left' : undefined,
      title: headerOf(key, t(fixedLabelKey(key)), key === 'title' ? undefined : () => storeHidden([...hidden, key])),
      render: (_value: unknown, row: PaperRow) => {
        const text = rowText(row, key);
        if (key === 'title') {
          return editableCell(
            row,
            key,
            <Tooltip title={text}>
              <a
                href="#"
                className="tsr-table-title"
                onClick={(event) => {
                  event.preventDefault();
                  if (!(inProject && editableKeys.includes('title'))) onTitleClick?.(row, event);
                }}
              >
                {text}
              </a>
            </Tooltip>,
          );
        }
        if (!text) return editableCell(row, key, <EmptyCell />);
        if (key === 'matchResult') {
          return <span className={row.matchLevel === 'perfect' ? 'tsr-table-level tsr-table-level--perfect' : 'tsr-table-level'}>{text}</span>;
        }
        return editableCell(row, key, text);
      },
    })),
    ...lists.active.map<ColumnType<PaperRow>>((column) => {
      const system = (SYSTEM_TABLE_NAMES as readonly string[]).includes(column.table_name);
      const label = system ? t(`search.searchTable.columnEditor.${column.table_name}`) : column.table_name;
      return {
        key: `x:${column.table_name}`,
        width: widths[column.table_name],
        title: headerOf(column.table_name, label, () => deleteColumn(column.table_name)),
        render: (_value: unknown, row: PaperRow) => {
          const cell = cells.current.get(row.nodeId)?.get(column.table_name);
          if (!cell || cell.status === 'pending') return <PendingDots />;
          if (cell.status === 'error') {
            const reason = cell.error || t('search.searchTable.cellNotReturned');
            return (
              <span className="tsr-table-failed">
                <Tooltip title={reason}>
                  <span className="tsr-table-failed__reason">{reason}</span>
                </Tooltip>
                <Button type="link" size="small" onClick={() => retry(row.nodeId, column)}>
                  {t('collection.list.columns.retryLabel')}
                </Button>
              </span>
            );
          }
          const safe = sanitizeHtml(cell.content ?? '');
          const plain = stripTags(safe);
          if (!plain.trim()) return <EmptyCell />;
          return (
            <Tooltip title={plain}>
              <div
                className="tsr-table-extracted"
                onClick={(event) => event.preventDefault()}
                dangerouslySetInnerHTML={{ __html: safe }}
              />
            </Tooltip>
          );
        },
      };
    }),
    {
      key: 'actions',
      width: 60,
      title: (
        <Popover
          trigger="click"
          placement="bottomRight"
          open={editorOpen}
          onOpenChange={setEditorOpen}
          content={
            <div className="tsr-column-editor">
              <strong>{t('search.searchTable.columnEditor.title')}</strong>
              <Input
                placeholder={t('search.searchTable.columnEditor.namePlaceholder')}
                value={newName}
                onChange={(event) => setNewName(event.target.value)}
              />
              <Input.TextArea
                rows={6}
                placeholder={t('search.searchTable.columnEditor.promptPlaceholder')}
                value={newPrompt}
                onChange={(event) => setNewPrompt(event.target.value)}
              />
              <Button type="primary" disabled={!canAddColumn(newName, newPrompt)} onClick={addColumn}>
                {t('common.confirm')}
              </Button>
              {(hidden.length > 0 || lists.deleted.length > 0) && (
                <div className="tsr-column-editor__restore">
                  <span>{t('search.searchTable.columnEditor.restoreDeleted')}</span>
                  {hidden.map((key) => (
                    <Button
                      key={`h:${key}`}
                      size="small"
                      onClick={() => {
                        setEditorOpen(false);
                        storeHidden(hidden.filter((k) => k !== key));
                      }}
                    >
                      {t(fixedLabelKey(key))}
                    </Button>
                  ))}
                  {lists.deleted.map((column) => (
                    <Button key={`d:${column.table_name}`} size="small" onClick={() => restoreColumn(column.table_name)}>
                      {(SYSTEM_TABLE_NAMES as readonly string[]).includes(column.table_name)
                        ? t(`search.searchTable.columnEditor.${column.table_name}`)
                        : column.table_name}
                    </Button>
                  ))}
                </div>
              )}
            </div>
          }
        >
          <Button type="text" size="small" icon={<PlusOutlined />} aria-label={t('search.searchTable.columnEditor.title')} />
        </Popover>
      ),
      render: () => null,
    },
  ];

  const scrollX = scrollWidthOf(columns.slice(1).map((column) => column.width as number | undefined));

  return (
    <div ref={wrapper} className={`tsr-search-table${className ? ` ${className}` : ''}`}>
      <Table<PaperRow>
        virtual
        sticky
        size="small"
        rowKey="nodeId"
        pagination={false}
        columns={columns}
        dataSource={visibleRows}
        scroll={{ x: scrollX, y: height ?? PLACEHOLDER_HEIGHT }}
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
      {searchMoreAllowed && searchMore !== 'hidden' && (
        <Button
          type="primary"
          className={`tsr-table-search-more${searchMore === 'leaving' ? ' tsr-table-search-more--leaving' : ''}`}
          onAnimationEnd={() => setSearchMore((s) => (s === 'leaving' ? 'hidden' : s))}
          onClick={() => {
            setSearchMore('hidden');
            onSearchMore?.();
          }}
        >
          {t('search.searchInputTool.searchMore')}
        </Button>
      )}
      {inProject && (
        <div className="tsr-table-footer">
          <span>{t('search.searchTable.showingPapers', { showing: visibleRows.length, total: rows.length })}</span>
          <span>{t('search.searchTable.columnsVisible', { count: columns.length - 2 })}</span>
        </div>
      )}
    </div>
  );
});
