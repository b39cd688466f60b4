// The agent workflow's workspace: the conversation and the file browser on the left; on the right
// "Features" and one tab per artifact (plan, search results, GPU server), selected as artifacts
// arrive. In a narrow window the right-hand tabs join the left group, so one tab row holds all.
import { Tabs } from 'antd';
import { useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';

import { useNarrow } from '@tessarka/common/narrow';
import {
  artifactTabKey,
  tabForArrivals,
  visibleArtifacts,
  type Artifact,
  type GpuSessionArtifact,
  type PlanArtifact,
  type SearchArtifact,
} from '../../workspacePanels';
import { EVENT_BUS_KEY, getGlobalEventBus } from '../../../../lib/eventBus';
import { Features } from './Features';
import { FilePreview, type PreviewRequest } from './FilePreview';
import { FileBrowser } from './FileBrowser';
import { GPUSession } from './GPUSession';
import { ResearchPlan } from './ResearchPlan';
import { SearchResults } from './SearchResults';
import '../../inspiration.css';
// The chat box, plan and session cards are the agent workspace's shared pieces.
import '../../../../components/agentWorkspace/agentWorkspace.css';

export interface AgentWorkspaceProps {
  workflowId: string;
  status: string | null;
  artifacts: unknown;
  taskId: string | null;
  isOwner: boolean;
  chat: ReactNode;
}

export function AgentWorkspace({ workflowId, status, artifacts, taskId, isOwner, chat }: AgentWorkspaceProps) {
  const { t } = useTranslation();
  const [left, setLeft] = useState('chatbox');
  const [right, setRight] = useState<string>('features');
  const [preview, setPreview] = useState<PreviewRequest | null>(null);
  const [focus, setFocus] = useState<'left' | 'right'>('left');
  const narrow = useNarrow();

  useEffect(() => {
    const subscription = getGlobalEventBus().subscribe<PreviewRequest>(EVENT_BUS_KEY.openFilePreview, (request) => {
      setPreview(request);
      setRight('preview');
      setFocus('right');
    });
    return () => subscription.unsubscribe();
  }, []);
  const shown = useMemo(() => visibleArtifacts(artifacts), [artifacts]);
  const known = useRef<Artifact[]>([]);

  // An artifact that was not there before selects its tab; the same artifacts again change nothing.
  useEffect(() => {
    const tab = tabForArrivals(known.current, shown);
    known.current = shown;
    if (tab) {
      setRight(tab);
      setFocus('right');
    }
  }, [shown]);

  const panel = (artifact: Artifact) => {
    if (artifact.type === 'plan') return { label: t('inspiration.detail.workspace.researchPlan'), children: <ResearchPlan artifact={artifact as PlanArtifact} /> };
    if (artifact.type === 'gpu_session') {
      const gpu = artifact as GpuSessionArtifact;
      return {
        label: <span title={gpu.label}>{t('inspiration.detail.workspace.gpuServer')}</span>,
        children: <GPUSession artifact={gpu} taskId={taskId} isOwner={isOwner} />,
      };
    }
    const search = artifact as SearchArtifact;
    return {
      label: <span title={search.query || search.label}>{t('inspiration.detail.workspace.searchResults')}</span>,
      children: <SearchResults artifact={search} />,
    };
  };

  const leftItems = [
    { key: 'chatbox', label: t('inspiration.detail.workspace.chatbox'), children: chat },
    { key: 'files', label: t('inspiration.detail.workspace.fileBrowser'), children: <FileBrowser workflowId={workflowId} /> },
  ];
  // Artifact panels stop their streams and retries when their tab is left: only the shown one lives.
  const rightItems = [
    { key: 'features', label: t('inspiration.detail.workspace.features'), children: <Features status={status} isOwner={isOwner} /> },
    ...shown.map((artifact) => ({ key: artifactTabKey(artifact), ...panel(artifact) })),
    ...(preview ? [{ key: 'preview', label: t('inspiration.detail.workspace.preview'), children: <FilePreview key={preview.id} request={preview} /> }] : []),
  ].map((item) => ({ ...item, destroyInactiveTabPane: true }));
  const rightKeys = new Set(rightItems.map((item) => item.key));

  // One group when narrow: the conversation and the files stay mounted (same position, same keys),
  // the right-hand tabs follow them, and the last group the user or an arrival chose is shown.
  const selectRight = (key: string) => {
    setRight(key);
    setFocus('right');
  };
  const active = narrow && focus === 'right' && rightKeys.has(right) ? right : left;

  return (
    <div className={`tsr-agent-workspace${narrow ? ' tsr-agent-workspace--narrow' : ''}`}>
      <Tabs
        className="tsr-agent-main"
        activeKey={active}
        onChange={(key) => {
          if (rightKeys.has(key)) selectRight(key);
          else {
            setLeft(key);
            setFocus('left');
          }
        }}
        items={narrow ? [...leftItems, ...rightItems] : leftItems}
      />
      {!narrow && <Tabs className="tsr-agent-artifacts" activeKey={right} onChange={selectRight} items={rightItems} />}
    </div>
  );
}
