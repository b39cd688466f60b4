// One round: its question, the thinking list, then the answer with its quote anchors (or the
// rejection, the filter's refusal, the stopped text), and for several papers a table per paper.
import { Alert, Skeleton, Table } from 'antd';
import { useEffect, useMemo, useRef, useState } from 'react';
import { Trans, useTranslation } from 'react-i18next';

import { useAppSelector } from '../../../store/hooks';
import { handleQuoteAnchorClick, renderAnswerHtml } from '../answerHtml';
import { useMultipleDocument } from '../hooks/useMultipleDocument';
import { isRoundStopped, isSensitiveRound, rejectReasonOf, roundAnswerOf, roundQuestionOf, type DocumentRow } from '../roundContent';
import { scholarChatSelectors } from '../scholarChatSelectors';
import type { ScholarMessage } from '../scholarMessages';
import { Thinking } from './Thinking';
import type { WithScholarChat } from '../scholarChatSlice';

export interface QaOutputContentProps {
  sessionId: string;
  roundId: string;
  title?: string;
  messages?: ScholarMessage[];
  isCurrent?: boolean;
  isLooping?: boolean;
  isSensitiveWordMessage?: boolean;
  isStoped?: boolean;
  className?: string;
}

const nextFrame = (run: () => void): (() => void) => {
  if (typeof requestAnimationFrame === 'function') {
    const frame = requestAnimationFrame(run);
    return () => cancelAnimationFrame(frame);
  }
  const timer = setTimeout(run, 16);
  return () => clearTimeout(timer);
};

/**
 * The latest value, taken at most once per frame: a streamed answer grows by many small pieces,
 * and turning the whole text into sanitised HTML for every piece would cost more the longer the
 * answer gets. The first value shows at once.
 */
function useFrameValue<T>(value: T): T {
  const [shown, setShown] = useState(value);
  const latest = useRef(value);
  latest.current = value;
  const cancel = useRef<(() => void) | null>(null);
  useEffect(() => {
    if (cancel.current || Object.is(shown, value)) return;
    cancel.current = nextFrame(() => {
      cancel.current = null;
      setShown(latest.current);
    });
  }, [shown, value]);
  useEffect(() => () => cancel.current?.(), []);
  return shown;
}

function AnswerHtml({ text, runId, evidence }: { text: string; runId: string; evidence: Record<string, string[]> }) {
  const shown = useFrameValue(text);
  const html = useMemo(() => renderAnswerHtml(shown, runId, evidence), [shown, runId, evidence]);
  // The HTML has been through the sanitiser; clicks on its quote anchors are handled here.
  return <div className="tsr-qa-answer markdown-body" onClick={handleQuoteAnchorClick} dangerouslySetInnerHTML={{ __html: html }} />;
}

function Rejection({ reason }: { reason: 'no_doc' | 'no_answer' }) {
  const { t } = useTranslation();
  const key = reason === 'no_doc' ? 'noDoc' : 'noAnswer';
  const content = t(`scholarQa.qaOutputContent.${key}Content`);
  return (
    <div className="tsr-qa-reject">
      <Trans
        i18nKey={`scholarQa.qaOutputContent.${key}`}
        values={{ noDocContent: content, noAnswerContent: content }}
        components={{ Summary: <div className="tsr-qa-reject-summary" /> }}
      />
    </div>
  );
}

export function QaOutputContent({ sessionId, roundId, title, messages: given, isCurrent = false, isLooping = false, className }: QaOutputContentProps) {
  const { t } = useTranslation();
  const stored = useAppSelector((state: WithScholarChat) => scholarChatSelectors.getRoundMessagesBySessionIdAndRoundId(state, sessionId, roundId));
  const requesting = useAppSelector(scholarChatSelectors.getCreatingSession);
  const messages = useMemo(() => stored ?? given ?? [], [stored, given]);
  const question = roundQuestionOf(messages, title);
  const answer = useMemo(() => roundAnswerOf(messages), [messages]);
  const { tableData, isMultipleDocument } = useMultipleDocument(messages);
  const sensitive = isSensitiveRound(messages);
  const stopped = isRoundStopped(messages, requesting);
  const interrupted = useAppSelector((state: WithScholarChat) => scholarChatSelectors.isRoundInterrupted(state, sessionId, roundId));
  const reason = rejectReasonOf(messages);

  let body: React.ReactNode;
  if (stopped && !interrupted) body = <div className="tsr-qa-stopped">{t('scholarQa.emptyRound')}</div>;
  else if (sensitive) body = <div className="tsr-qa-sensitive">{t('scholarQa.sensitiveWordMessage')}</div>;
  else if (reason) body = <Rejection reason={reason} />;
  else if (isCurrent && isLooping && requesting && !answer.text && !isMultipleDocument) body = <Skeleton active paragraph={{ rows: 5 }} title={false} />;
  else body = answer.text ? <AnswerHtml text={answer.text} runId={answer.runId} evidence={answer.evidence} /> : null;

  const columns = [
    { title: t('scholarQa.qaOutputContent.document'), dataIndex: 'title', key: 'title' },
    {
      title: t('scholarQa.qaOutputContent.answer'),
      key: 'content',
      render: (_: unknown, row: DocumentRow) => (
        <AnswerHtml text={row.content} runId={row.run_id} evidence={row.run_id ? { [row.run_id]: row.evidence } : {}} />
      ),
    },
  ];

  return (
    <section className={['tsr-qa-output', className].filter(Boolean).join(' ')}>
      {question && <h2 className="tsr-qa-question">{question}</h2>}
      <Thinking sessionId={sessionId} roundId={roundId} />
      <div id={`qa-output-round-${roundId}`} className="tsr-qa-round-body">
        {body}
        {interrupted && (
          <Alert className="tsr-qa-interrupted" type="warning" showIcon role="status" message={t('scholarQa.answerInterrupted')} />
        )}
        {!sensitive && isMultipleDocument && tableData.length > 0 && (
          <Table<DocumentRow>
            className="tsr-qa-documents"
            bordered
            pagination={false}
            rowKey="doc_id"
            columns={columns}
            dataSource={tableData}
          />
        )}
      </div>
    </section>
  );
}
