// A literature search the agent ran: the search session's verified papers, read from the same event
// tree as the session page. A round the agent left running is resumed here, so papers keep arriving
// while the panel is open.
import { useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useStore } from 'react-redux';

import { chatService } from '../../../../api/services';
import { useAppDispatch, useAppSelector } from '../../../../store/hooks';
import { LoadFailed } from '../../../../components/LoadFailed';
import {
  chatActions,
  chatSelectors,
  loadSearchHistory,
  selectHistoryLoad,
  type SearchRound,
  selectSearchVerificationRounds,
  shownVerifications,
  type WithChat,
} from '../../../../entities/chat';
import { useLocationSync } from '../../../search';
import { setSearchSessionId, type WithSession } from '../../../../entities/session';
import { VerifierItem } from '../../../verifier';
import type { SearchArtifact } from '../../workspacePanels';

/** The history page the panel loads: the newest 100 messages. */
export const SEARCH_HISTORY_PAGE_SIZE = 100;

/** A round whose root has started and has neither ended, failed nor been cancelled. */
export function roundInProgress(round: SearchRound | undefined): boolean {
  const root = round?.rootNode;
  return !!root?.start && !root.end && !root.error && !root.cancel;
}

export function SearchResults({ artifact }: { artifact: SearchArtifact }) {
  const { t } = useTranslation();
  const dispatch = useAppDispatch();
  const store = useStore<WithChat & WithSession>();
  const sessionUuid = artifact.session_uuid ?? '';
  const runId = artifact.run_id ?? '';
  const [startLoadTime] = useState(() => Date.now());
  // Each open of the panel, and each Retry, reads the history once.
  const [attempt, setAttempt] = useState(0);
  const load = useAppSelector((state: WithChat) => selectHistoryLoad(state, sessionUuid));

  // The session selectors (and the paper tools' votes) find the open session through the address.
  useLocationSync();

  useEffect(() => {
    if (!sessionUuid) return;
    let live = true;
    const controller = new AbortController();
    // The panel opens the session for as long as it is shown; the page's own session comes back after.
    const before = store.getState().session.search_session_id;
    dispatch(setSearchSessionId(sessionUuid));
    void (async () => {
      const loaded = await dispatch(loadSearchHistory(sessionUuid, SEARCH_HISTORY_PAGE_SIZE));
      if (!live || !loaded) return;
      const rounds = store.getState().chat.chatSessions[sessionUuid]?.rounds ?? [];
      if (!roundInProgress(rounds[rounds.length - 1])) return;
      await chatService
        .searchCompletion(
          { session_id: sessionUuid, refresh: runId },
          {
            signal: controller.signal,
            onEvent: (event) => {
              if (!live) return;
              if (event.kind === 'record' || event.kind === 'history') dispatch(chatActions.addMessage({ data: event.record as never }));
              else console.warn('Search results: a stream line that is not JSON was skipped');
            },
            onError: (error) => {
              if (error?.name !== 'AbortError') console.error('Search results stream failed', error?.message);
            },
          },
        )
        .catch((error: unknown) => console.error('Search results stream failed', (error as Error)?.message));
    })();
    return () => {
      live = false;
      controller.abort();
      if (store.getState().session.search_session_id === sessionUuid) dispatch(setSearchSessionId(before));
    };
  }, [dispatch, store, sessionUuid, runId, attempt]);

  const rounds = useAppSelector(selectSearchVerificationRounds);
  const current = useAppSelector(chatSelectors.getCurrentSession);
  const sort = useAppSelector((state: WithChat) => state.chat.sort);
  const filters = useAppSelector((state: WithChat) => state.chat.filters);
  const mxStart = useAppSelector(chatSelectors.getCurrentMxAgentStart);
  const lists = useMemo(() => shownVerifications(rounds, sort, filters), [rounds, sort, filters]);
  const total = lists.reduce((sum, list) => sum + list.length, 0);
  const running = roundInProgress(current?.rounds[current.rounds.length - 1]);

  // Until the history is read (also in the first frame, before its load has begun) the panel is
  // loading; a failed read says so with Retry, never "No data yet".
  if (sessionUuid && load?.status === 'failed') {
    return <LoadFailed className="tsr-search-results tsr-search-results--failed" onRetry={() => setAttempt((n) => n + 1)} />;
  }
  const loading = !!sessionUuid && load?.status !== 'loaded';
  if (loading || (running && total === 0)) {
    return (
      <p className="tsr-search-results tsr-empty" aria-busy="true">
        {t('inspiration.detail.search.loading')}
      </p>
    );
  }
  if (total === 0) return <p className="tsr-search-results tsr-empty">{t('inspiration.detail.search.noData')}</p>;
  return (
    <section className="tsr-search-results tsr-search-results--list" aria-label={t('inspiration.detail.workspace.searchResults')}>
      {lists.map((list, index) =>
        list.map((result, idx) => {
          const key = `${rounds[index]?.id ?? index}-${result.nodeId}`;
          return (
            <VerifierItem
              key={key}
              itemKey={key}
              item={{ ...result, idx }}
              startLoadTime={startLoadTime}
              hiddenSelected
              currentMxAgentStart={mxStart as never}
            />
          );
        }),
      )}
    </section>
  );
}
