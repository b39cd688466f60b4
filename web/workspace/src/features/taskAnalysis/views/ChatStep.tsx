// The workflow panel: job statistics of the current round and its task panel.
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation } from 'react-router-dom';

import { useAppSelector } from '../../../store/hooks';
import { chatSelectors, type ChatReads } from '../../../entities/chat';
import { libraryChatSelectors, type LibraryChatReads } from '../../libraryChat';
import { sessionSelectors } from '../../../entities/session';
import { LibraryChatTaskAnalysis } from './LibraryChatTaskAnalysis';
import { TaskAnalysis, type SelectedNode } from './TaskAnalysis';
import { currentChildrenOf, useCurrentRound, useIsLibraryChat } from '../../agent';
import './chatStep.css';

export function ChatStep() {
  const { t } = useTranslation();
  const { pathname } = useLocation();
  const isLibraryChat = useIsLibraryChat();
  const counts = useAppSelector<ChatReads & LibraryChatReads, { total: number; completed: number }>(isLibraryChat ? libraryChatSelectors.getJobCounts : chatSelectors.getJobCounts);
  const usage = useAppSelector((state: ChatReads & LibraryChatReads) =>
    isLibraryChat ? libraryChatSelectors.getCurrentSession(state)?.tokenUsage : chatSelectors.getCurrentSession(state)?.tokenUsage,
  ) as { total_tokens?: unknown } | undefined;
  const tokens = Number(usage?.total_tokens ?? 0) || 0;
  const nodes = useAppSelector(currentChildrenOf(isLibraryChat));
  const sessionId = useAppSelector(sessionSelectors.currentSessionId);
  const round = useCurrentRound();
  const [selected, setSelected] = useState<SelectedNode | null>(null);

  useEffect(() => setSelected(null), [sessionId, round?.id]);

  const stats = [
    { key: 'total', label: isLibraryChat ? t('workflow.totalJobs') : t('workflow.totalPapers'), value: counts.total },
    { key: 'done', label: isLibraryChat ? t('workflow.completeJobs') : t('workflow.completePapers'), value: counts.completed },
    { key: 'tokens', label: t('workflow.tokenCost'), value: tokens },
  ];
  const Panel = pathname.startsWith('/app/chat') ? LibraryChatTaskAnalysis : TaskAnalysis;

  return (
    <section className="tsr-chat-step" aria-label={t('workflow.deepSearchWorkflow')}>
      <div className="tsr-chat-step-head">
        <h3>{t('workflow.deepSearchWorkflow')}</h3>
        <dl className="tsr-chat-step-stats">
          {stats.map((stat) => (
            <div key={stat.key} data-stat={stat.key}>
              <dt>{stat.label}</dt>
              <dd>{stat.value}</dd>
            </div>
          ))}
        </dl>
      </div>
      <Panel fatherNodes={nodes} selectedNode={selected} onNodeClick={(nodeIndex, childIndex) => setSelected({ nodeIndex, childIndex })} />
      {isLibraryChat && <p className="tsr-chat-step-note">{t('aiChat.mistakeDesc')}</p>}
    </section>
  );
}
