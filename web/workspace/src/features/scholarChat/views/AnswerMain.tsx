// The answer column: every round of the session in order, and the follow-up question box.
import { Skeleton } from 'antd';
import { useEffect, useLayoutEffect, useMemo, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { useParams, useSearchParams } from 'react-router-dom';

import { LoadFailed } from '../../../components/LoadFailed';
import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import { sessionActions } from '../../../entities/session';
import { useHistorySession } from '../hooks/useHistorySession';
import { useIndexedCount } from '../hooks/useIndexedCount';
import { useScholarQueryFromUrl } from '../hooks/useScholarQueryFromUrl';
import { useScholarTyperLogic } from '../hooks/useScholarTyperLogic';
import { isRoundLooping } from '../roundContent';
import { scholarChatSelectors } from '../scholarChatSelectors';
import { scholarChatActions, type WithScholarChat } from '../scholarChatSlice';
import { ChatInput } from './ChatInput';
import { QaOutputContent } from './QaOutputContent';

export function AnswerMain() {
  const { t } = useTranslation();
  const dispatch = useAppDispatch();
  const { uuid } = useParams();
  const [params] = useSearchParams();
  const session = useAppSelector(scholarChatSelectors.getCurrentSession);
  const sessionId = useAppSelector(scholarChatSelectors.getCurrentSessionId);
  const currentRoundId = useAppSelector(scholarChatSelectors.getCurrentRoundId);
  const roundTitles = useAppSelector((state: WithScholarChat) => scholarChatSelectors.getRoundTitlesBySessionId(state, sessionId));
  const requesting = useAppSelector(scholarChatSelectors.getCreatingSession);
  const interrupted = useAppSelector((state: WithScholarChat) => (sessionId ? state.scholarChat.interruptedRounds[sessionId] : undefined));
  const hasTitle = useAppSelector((state: WithScholarChat) => !!scholarChatSelectors.getSessionTitleBySessionId(state, uuid));
  const { inputValue, setInputValue, handleSendMessage, handleButtonClick } = useScholarTyperLogic({ collapseSideBarOnClick: true });
  const { counts, loading, failed } = useIndexedCount(false);
  const columnRef = useRef<HTMLDivElement>(null);
  const inputRef = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!uuid) return;
    dispatch(sessionActions.setChatSessionId(uuid));
    dispatch(scholarChatActions.setCurrentSessionId(uuid));
    const q = params.get('q')?.trim();
    if (q && !hasTitle) dispatch(scholarChatActions.setSessionTitle({ sessionId: uuid, title: q }));
    // eslint-disable-next-line react-hooks/exhaustive-deps -- only a new session id re-runs this
  }, [dispatch, uuid]);

  const history = useHistorySession();
  // Until the stored conversation is in, a question would not continue it (it would start a new
  // session): the box keeps what the user types, and sending waits for the conversation.
  const held = history.state !== 'loaded';
  useScholarQueryFromUrl(held ? null : uuid, handleSendMessage);

  const rounds = useMemo(
    () =>
      (session?.roundOrder ?? []).map((roundId) => {
        const messages = session?.rounds[roundId] ?? [];
        const isCurrent = roundId === currentRoundId;
        // A round whose stream stopped before its end is no longer looping, whatever it last said.
        const isLooping = !interrupted?.[roundId] && isRoundLooping(messages, isCurrent);
        return { roundId, title: roundTitles[roundId], messages, isCurrent, isLooping };
      }),
    [currentRoundId, interrupted, roundTitles, session],
  );

  // The last round may fill the view: the column's height less the input's and a margin.
  useLayoutEffect(() => {
    const column = columnRef.current;
    const input = inputRef.current;
    if (!column || !input || typeof ResizeObserver === 'undefined') return;
    const update = () => {
      const height = Math.max(0, Math.floor(column.clientHeight - input.clientHeight - 40));
      column.style.setProperty('--qa-output-last-min-height', `${height}px`);
    };
    const observer = new ResizeObserver(update);
    observer.observe(column);
    observer.observe(input);
    update();
    return () => observer.disconnect();
  }, []);

  const last = rounds[rounds.length - 1];
  const running = requesting || rounds.some((round) => round.isCurrent && round.isLooping);
  const runningRef = useRef(running);
  runningRef.current = running;
  useEffect(() => {
    if (!last || !runningRef.current) return;
    const frame = requestAnimationFrame(() => {
      document.getElementById(`qa-output-round-${last.roundId}`)?.scrollIntoView?.({ behavior: 'smooth', block: 'start' });
    });
    return () => cancelAnimationFrame(frame);
    // eslint-disable-next-line react-hooks/exhaustive-deps -- only a change in the number of rounds scrolls
  }, [rounds.length]);

  const enter = (text: string) => {
    if (requesting) {
      void handleButtonClick();
      return;
    }
    if (held || !text.trim()) return;
    setInputValue('');
    void handleButtonClick(text.trim());
  };

  return (
    <div className="tsr-answer-main" ref={columnRef}>
      <div id="chat-main" className="tsr-answer-rounds">
        {history.state === 'failed' && <LoadFailed className="tsr-qa-history-failed" onRetry={history.retry} />}
        {history.state === 'loading' && rounds.length === 0 && (
          <div className="tsr-qa-history-loading" aria-busy="true">
            <Skeleton active paragraph={{ rows: 4 }} />
          </div>
        )}
        {rounds.map((round, i) => (
          <QaOutputContent
            key={round.roundId}
            sessionId={sessionId ?? ''}
            roundId={round.roundId}
            title={round.title}
            messages={round.messages}
            isCurrent={round.isCurrent}
            isLooping={round.isLooping}
            className={i === rounds.length - 1 ? 'is-last-round' : undefined}
          />
        ))}
      </div>
      <div className="tsr-answer-input" ref={inputRef}>
        <ChatInput
          mode="answer"
          id="scholarQaInput"
          value={inputValue}
          onChange={setInputValue}
          onEnter={enter}
          placeholder={t('scholarQa.searchPlaceholder')}
          counts={counts}
          loading={loading}
          countFailed={failed}
          held={held}
        />
      </div>
    </div>
  );
}
