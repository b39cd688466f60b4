// "/app/search/:uuid" and "/app/search/:uuid/:slug": one deep-search or quick-search session —
// its input, toolbars, step status, results (list or table) and the side column.
import '../searchSession.css';
import { ArrowUpOutlined, CloseOutlined, LoadingOutlined, PauseCircleFilled } from '@ant-design/icons';
import { Button, Input, Skeleton } from 'antd';
import { type ReactNode, useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation, useNavigate, useParams } from 'react-router-dom';

import { LoadFailed } from '../../../components/LoadFailed';
import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import { ChatMain } from '../../agent';
import { ChatStepBarType } from '../../taskAnalysis';
import {
  chatSelectors,
  type EventNode,
  getAllVerificationContent,
  loadSearchHistory,
  selectHistoryLoad,
  shownVerifications,
  TaskStatus,
  verifiedCountsOf,
  type WithChat,
} from '../../../entities/chat';
import { QuickMain } from '../../quickSearch';
import { quickSearchActions, type WithQuickSearch } from '../../../entities/quickSearch';
import {
  captureEvent,
  type CellMap,
  type PaperRow,
  postDeepInteractionTrack,
  ROWS_PER_PAGE,
  SearchCategoryRadio,
  SearchTable,
  type SearchTableHandle,
  useLocationSync,
  useSearchMessage,
  useSearchUrlHandler,
} from '../../search';
import { useNarrow } from '@tessarka/common/narrow';
import {
  fetchSessions,
  SEARCH_LIST_CATEGORIES,
  sessionSelectors,
  setSearchSessionId,
  toSessionUuid,
  type SessionReads,
  type WithSession,
} from '../../../entities/session';
import { Graph, GraphCountVerifyModal, GraphGeneratingModal } from '../../survey';
import { FilteredOut } from '../../verifier';
import { userSelectors, type WithUser } from '../../../entities/user';
import { useEffectEvent } from '../../../lib/useEffectEvent';
import { keepTypingFocus } from '../../../utils/typing';
import { useNarrowInput } from '../hooks/useNarrowInput';
import { useSearchFilter } from '../hooks/useSearchFilter';
import { useSurveyLaunch } from '../hooks/useSurveyLaunch';
import { useTyperLogic } from '../hooks/useTyperLogic';
import { canonicalSessionPath } from '../sessionResults';
import { FloatingShare } from './FloatingShare';
import { PromotionCard } from './PromotionCard';
import { ResultToolbar } from './ResultToolbar';
import { SearchTool } from './SearchTool';
import { TableRoundStatus } from './TableRoundStatus';

/** The paper page of a table row, with the ids that find its verification again. */
export function paperAddress(language: string, endEventId: unknown, rootRunId: unknown, rowRunId: unknown): string {
  const value = (v: unknown) => (v === undefined || v === null ? '' : String(v));
  const query = new URLSearchParams({ etd: value(endEventId), rtd: value(rootRunId), rnd: value(rowRunId) });
  return `/${encodeURIComponent(language)}/paper?${query.toString()}`;
}

function useRouteNormalisation(setChip: (chip: string | null) => void) {
  const navigate = useNavigate();
  const { pathname, search } = useLocation();
  const { uuid, slug } = useParams();
  useEffect(() => {
    const cn = new URLSearchParams(search).get('cn');
    if (cn) setChip(cn);
    const canonical = canonicalSessionPath(
      pathname,
      uuid === undefined ? undefined : encodeURIComponent(uuid),
      slug === undefined ? undefined : encodeURIComponent(slug),
    );
    if (canonical) navigate(`${canonical}${search}`, { replace: true });
  }, [navigate, pathname, search, setChip, slug, uuid]);
}

/**
 * The table's extracted cells for "Add to projects". The table holds them while it is shown; when
 * the layout goes back to the list its last cells are kept for the same session, so a selection
 * made in the list still carries the columns the table extracted.
 */
function useTableColumns(sessionId: string | null) {
  const table = useRef<SearchTableHandle | null>(null);
  const kept = useRef<{ sessionId: string | null; cells: CellMap } | null>(null);
  const ref = useCallback(
    (handle: SearchTableHandle | null) => {
      if (handle) table.current = handle;
      else if (table.current) {
        kept.current = { sessionId, cells: table.current.getColumns() };
        table.current = null;
      }
    },
    [sessionId],
  );
  const getColumns = useCallback((): CellMap => {
    if (table.current) return table.current.getColumns();
    return kept.current?.sessionId === sessionId ? kept.current.cells : new Map();
  }, [sessionId]);
  return { ref, getColumns };
}

/**
 * What the result column shows for the session's stored history while it is not loaded: a skeleton
 * while it loads and nothing else is there, "Failed to load" with Retry when it failed (above
 * whatever rounds this page holds already). The results give way to it only while they would be
 * empty, since a failed or loading history must not read as a session with no results.
 */
function useHistoryState(sessionId: string | null) {
  const dispatch = useAppDispatch();
  const load = useAppSelector((state: WithChat) => selectHistoryLoad(state, sessionId));
  const hasRounds = useAppSelector((state: WithChat) => !!sessionId && (state.chat.chatSessions[sessionId]?.rounds.length ?? 0) > 0);
  const awaiting = useAppSelector((state: WithChat) => !!sessionId && !!state.chat.newSessionLoading[sessionId]);
  const current = useAppSelector((state: SessionReads) => toSessionUuid(sessionSelectors.currentSessionId(state)));
  const signedInAs = useAppSelector((state: WithUser) => state.user.user ?? state.user.visitor);
  const blank = !hasRounds && !awaiting;
  const retry = (id: string) => {
    // A sign-in that ended meanwhile unselected the session: the page shows its route's session.
    if (current !== id) dispatch(setSearchSessionId(id));
    void dispatch(loadSearchHistory(id));
  };
  // A sign-in that ends takes the open session's selection with the user's lists, while the page
  // still shows its route's session: once that session's history is loaded, the page selects it
  // again (else its rounds would vanish and the page read as an empty session). Only a change of
  // the signed-in identity or of the load asks this, never a move away from the page; a load that
  // fails leaves the selection as the sign-out left it, so a failing reload cannot repeat itself.
  const unselected = useAppSelector((state: WithSession) => state.session.search_session_id === null);
  const reselect = useEffectEvent(() => {
    if (sessionId && unselected && load?.status === 'loaded') dispatch(setSearchSessionId(sessionId));
  });
  useEffect(() => reselect(), [signedInAs, load?.status, reselect]);
  let view: ReactNode = null;
  if (load?.status === 'failed' && sessionId) {
    view = <LoadFailed className="tsr-session-history-failed" onRetry={() => retry(sessionId)} />;
  } else if (load?.status === 'loading' && blank) {
    view = (
      <div className="tsr-session-history-loading" aria-busy="true">
        <Skeleton active paragraph={{ rows: 4 }} />
        <Skeleton active paragraph={{ rows: 4 }} />
      </div>
    );
  }
  return { view, hidesResults: view !== null && blank };
}

function SendArea({ typer, disabled }: { typer: ReturnType<typeof useTyperLogic>; disabled: boolean }) {
  const { t } = useTranslation();
  const running = typer.showStopButton;
  let icon = <ArrowUpOutlined />;
  if (typer.stoping || (!running && typer.newSessionLoading)) icon = <LoadingOutlined />;
  else if (running) icon = <PauseCircleFilled />;
  return (
    <Button
      shape="circle"
      type="primary"
      className="tsr-send-area"
      aria-label={running ? t('search.aria.stop') : t('search.aria.send')}
      aria-disabled={!running && disabled}
      data-disabled={!running && disabled}
      icon={icon}
      onMouseDown={keepTypingFocus}
      onClick={typer.handleButtonClick}
      onKeyDown={(event) => {
        if (event.key === ' ' || event.key === 'Enter') {
          event.preventDefault();
          typer.handleButtonClick();
        }
      }}
    />
  );
}

export function SearchSessionPage() {
  useLocationSync();
  useSearchFilter();
  const { t, i18n } = useTranslation();
  const dispatch = useAppDispatch();
  const { uuid: routeId } = useParams();
  const { shouldShowLoading } = useSearchUrlHandler();
  const [chip, setChip] = useState<string | null>(null);
  useRouteNormalisation(setChip);

  const signedIn = useAppSelector(userSelectors.isRegisteredLogin);
  const sessionId = routeId ? toSessionUuid(routeId) : null;
  const sessionType = useAppSelector(sessionSelectors.sessionType);
  const searchText = useAppSelector(sessionSelectors.searchText);
  const layout = useAppSelector((state: WithQuickSearch) => state.quickSearch.searchLayout);
  const selected = useAppSelector((state: WithQuickSearch) => state.quickSearch.selectedSearchResults);
  const rounds = useAppSelector(chatSelectors.getSearchOnlyVerificationRounds());
  const lastStart = useAppSelector(chatSelectors.getCurrentMxAgentStart);
  const pageCategory = useAppSelector((state: WithQuickSearch) => state.quickSearch.searchCategory) ?? 'search';
  const taskStatus = useAppSelector(chatSelectors.getTaskStatus);
  const typer = useTyperLogic({ collectionChip: chip });
  const survey = useSurveyLaunch(sessionId, typer.inputValue);

  const quick = sessionType === 'quick_search';
  const deep = !quick;
  const sort = useAppSelector((state: WithChat) => state.chat.sort);
  const filters = useAppSelector((state: WithChat) => state.chat.filters);
  // The papers the list shows (order and filter), so the table and the toolbar see the same ones.
  const shown = useMemo(() => shownVerifications(rounds, sort, filters).flat(), [rounds, sort, filters]);
  const rows = useMemo(() => shown.map((result) => result.node as unknown as EventNode), [shown]);
  const verifiedCounts = useMemo(() => verifiedCountsOf(rounds), [rounds]);
  // Papers were verified and the filters hide every one: the table says so in place of its rows.
  const filteredOut = shown.length === 0 && verifiedCounts.some((count) => count > 0);
  // The table reads each paper with its match level (its "Match Result" column and the verify count).
  const tableRows = useMemo<PaperRow[]>(
    () => shown.map((result) => ({ nodeId: String(result.nodeId), matchLevel: result.matchLevel, node: result.node as never })),
    [shown],
  );
  const setSelectedRows = useCallback(
    (ids: string[]) => dispatch(quickSearchActions.setSelectedSearchResults(ids)),
    [dispatch],
  );
  const { searchMore } = useSearchMessage();
  const running = taskStatus === TaskStatus.IN_PROGRESS;
  const narrow = useNarrow();
  const tableColumns = useTableColumns(sessionId);
  const inputVisible = useNarrowInput(narrow, quick ? 'quick-search-container' : 'chat-main');
  const history = useHistoryState(sessionId);

  useEffect(() => {
    if (signedIn) void dispatch(fetchSessions({ category: SEARCH_LIST_CATEGORIES, page_size: 2000 }));
  }, [dispatch, signedIn]);

  if (shouldShowLoading) return null;

  const onTitleClick = (nodeId: string) => {
    const row = rows.find((node) => node.runId === nodeId);
    if (!row) return;
    const index = rows.indexOf(row);
    let level: string | undefined;
    try {
      level = getAllVerificationContent(row as never)?.matchLevel;
    } catch {
      level = undefined;
    }
    captureEvent('search_result_clicked', { search_session_id: sessionId, match_result: level, round: rounds.length });
    if (row.end) {
      void dispatch(
        postDeepInteractionTrack({ start: Date.now(), end: row.end, idx: index, path: window.location.pathname, action_type: 'click_title' }),
      );
    }
    window.open(paperAddress(i18n.language, row.end?.event_id, lastStart?.run_id, row.runId), '_blank');
  };

  const closeChip = () => {
    setChip(null);
    // With the chip gone, the send button sends what is typed.
    setTimeout(() => typer.pressButton(), 0);
  };

  const sendDisabled = typer.inputValue.trim() === '' || !!chip;

  return (
    <main
      className={`tsr-session-page ${quick ? 'is-quick' : 'is-deep'} layout-${layout}`}
      data-task-status={taskStatus}
      aria-busy={taskStatus === 1}
    >
      <section className="tsr-session-input" aria-label={t('search.searchBox')} hidden={!inputVisible}>
        <SearchCategoryRadio size="small" />
        {chip && (
          <span className="tsr-collection-chip">
            {chip}
            <button type="button" aria-label={t('search.aria.removeCollection')} onClick={closeChip}>
              <CloseOutlined />
            </button>
          </span>
        )}
        <Input.TextArea
          ref={(instance) => {
            typer.inputAreaRef.current = instance?.resizableTextArea?.textArea ?? null;
          }}
          value={typer.inputValue}
          autoSize={{ minRows: 1, maxRows: 4 }}
          placeholder={t('chat.typeMessage')}
          aria-label={t('search.searchBox')}
          onChange={(event) => typer.setInputValue(event.target.value)}
          onKeyDown={typer.handleKeyDown}
          onCompositionStart={typer.handleComposition}
          onCompositionEnd={typer.handleComposition}
          onBlur={() => {
            if (typer.inputValue.trim()) typer.captureInputCompleted();
          }}
          variant="borderless"
        />
        <div className="tsr-session-actions">
          {pageCategory === 'search' && (
            <Button loading={survey.busy} disabled={survey.disabled} onClick={() => void survey.launch()}>
              {t('search.aiSurvey')}
            </Button>
          )}
          <SendArea typer={typer} disabled={sendDisabled} />
        </div>
      </section>

      {deep && <SearchTool />}
      {deep && <ResultToolbar rows={rows} getColumns={tableColumns.getColumns} />}
      {deep && selected.length === 0 && <ChatStepBarType className="tsr-session-step-bar" />}

      <div className="tsr-session-body">
        <div className="tsr-session-main">
          {deep && history.view}
          {quick ? (
            <QuickMain />
          ) : history.hidesResults ? null : layout === 'table' ? (
            <>
              <TableRoundStatus rounds={rounds} verifiedCounts={verifiedCounts} />
              <SearchTable
                ref={tableColumns.ref}
                rows={tableRows}
                sessionId={sessionId ?? ''}
                selectedRows={selected as string[]}
                setSelectedRows={setSelectedRows}
                hasMore={tableRows.length > ROWS_PER_PAGE}
                pending={running}
                isTaskInProgress={running}
                onSearchMore={() => void searchMore()}
                onTitleClick={(row) => onTitleClick(row.nodeId)}
                empty={filteredOut ? <FilteredOut /> : undefined}
              />
            </>
          ) : (
            <ChatMain type="/app/search" />
          )}
        </div>
        <aside className="tsr-session-side">
          {/* In a narrow list the graph stands inside the result list's round blocks instead. */}
          {deep && !(narrow && layout === 'list') && <Graph hideLine miniSize={layout === 'table'} />}
          {quick && (
            <div className="tsr-try-deep">
              <h3>{t('search.tryDeepFree')}</h3>
              <p>{t('search.tryDeepTips')}</p>
              <Button
                type="primary"
                onClick={() => {
                  dispatch(quickSearchActions.setSearchCategory('search'));
                  typer.pressButton();
                }}
              >
                {t('search.tryNow')}
              </Button>
            </div>
          )}
          <PromotionCard sessionId={sessionId} query={searchText} />
        </aside>
      </div>

      {narrow && deep && <FloatingShare />}
      <GraphGeneratingModal
        open={survey.generatingOpen}
        perfectCount={survey.perfectCount}
        loading={survey.busy}
        onConfirm={() => void survey.confirm()}
        onClose={survey.closeGenerating}
      />
      <GraphCountVerifyModal
        open={survey.countOpen}
        loading={survey.busy}
        onConfirm={() => void survey.confirm()}
        onClose={survey.closeCount}
      />
    </main>
  );
}
