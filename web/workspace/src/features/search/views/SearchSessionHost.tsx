// "/app/search/<uuid>" until the session page lands: follows the address, loads the session list
// and history, resumes broken runs, and shows quick-search results or the run's steps.
import './search.css';
import { useEffect, useMemo } from 'react';

import { EVENT_BUS_KEY, getGlobalEventBus } from '../../../lib/eventBus';
import { STORAGE_KEYS, StorageTTL } from '../../../lib/storage';
import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import { throttle } from '../../../utils/throttle';
import { chatSelectors } from '../../chat/chatSelectors';
import { QuickMain } from '../../quickSearch/views/QuickMain';
import { sessionSelectors } from '../../session/sessionSelectors';
import { fetchSessions, SEARCH_LIST_CATEGORIES } from '../../session/sessionSlice';
import { userSelectors } from '../../user/userSlice';
import { useLocationSync } from '../hooks/useLocationSync';
import { useSearchMessage } from '../hooks/useSearchMessage';
import { useSearchUrlHandler } from '../hooks/useSearchUrlHandler';
import { reloadSessionHistory } from '../streamLines';

function RunOutline() {
  const round = useAppSelector(chatSelectors.getCurrentRound);
  const status = useAppSelector(chatSelectors.getTaskStatus);
  const root = round?.rootNode;
  return (
    <section className="tsr-run-outline" data-task-status={status} aria-busy={status === 1}>
      {root?.start?.metadata?.original_message !== undefined && (
        <h2 className="tsr-run-question">{String(root.start.metadata.original_message)}</h2>
      )}
      <ol className="tsr-run-steps">
        {(root?.children ?? []).map((node) => (
          <li key={node.runId} data-run-id={node.runId} data-finished={!!(node.end || node.error || node.cancel)}>
            {String(node.start?.data?.action ?? node.end?.data?.action ?? node.runId)}
            {typeof node.stream?.data?.content === 'string' && <p className="tsr-run-stream">{node.stream.data.content}</p>}
          </li>
        ))}
      </ol>
    </section>
  );
}

export function SearchSessionHost() {
  useLocationSync();
  const dispatch = useAppDispatch();
  useSearchUrlHandler();
  const { refreshSessionMessage } = useSearchMessage();
  const signedIn = useAppSelector(userSelectors.isRegisteredLogin);
  const sessionId = useAppSelector(sessionSelectors.currentSessionId);
  const sessionType = useAppSelector(sessionSelectors.sessionType);

  useEffect(() => {
    if (signedIn) void dispatch(fetchSessions({ category: SEARCH_LIST_CATEGORIES, page_size: 2000 }));
  }, [dispatch, signedIn]);

  // The stored history of the open session, unless a booked run's resume brings it.
  useEffect(() => {
    if (!sessionId || sessionId === '00000000-0000-0000-0000-000000000000') return;
    const todo = StorageTTL.get<Record<string, unknown>>(STORAGE_KEYS.SESSION_TODO, {}) ?? {};
    if (todo[sessionId]) return;
    // A question or example in the address loads the history itself before it is sent.
    const query = new URLSearchParams(window.location.search);
    if (query.has('q') || query.has('oq')) return;
    void reloadSessionHistory(dispatch, sessionId);
  }, [dispatch, sessionId]);

  const resume = useMemo(
    () => throttle(() => void refreshSessionMessage(), 5000, { trailing: false }),
    [refreshSessionMessage],
  );
  useEffect(() => {
    const subscription = getGlobalEventBus().subscribe(EVENT_BUS_KEY.refreshSessionMessage, resume);
    return () => subscription.unsubscribe();
  }, [resume]);

  return (
    <main className="tsr-session-host">{sessionType === 'quick_search' ? <QuickMain /> : <RunOutline />}</main>
  );
}
