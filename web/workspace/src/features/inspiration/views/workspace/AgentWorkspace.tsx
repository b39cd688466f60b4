// The agent workflow's workspace: the conversation and the file browser on the left; on the right
// "Features" and one tab per artifact (plan, GPU server), selected as artifacts arrive.
import { Tabs } from 'antd';
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';

import { artifactTabKey, tabForArrivals, visibleArtifacts, type Artifact, type GpuSessionArtifact, type PlanArtifact } from '../../workspacePanels';
import { EVENT_BUS_KEY, getGlobalEventBus } from '../../../../lib/eventBus';
import { Features } from './Features';
import { FilePreview, type PreviewRequest } from './FilePreview';
import { FileBrowser } from './FileBrowser';
import { GPUSession } from './GPUSession';
import { ResearchPlan } from './ResearchPlan';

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

  useEffect(() => {
    const subscription = getGlobalEventBus().subscribe<PreviewRequest>(EVENT_BUS_KEY.openFilePreview, (request) => {
      setPreview(request);
      setRight('preview');
    });
    return () => subscription.unsubscribe();
  }, []);
  const shown = visibleArtifacts(artifacts);
  const known = useRef<Artifact[]>([]);
  const ids = shown.map((artifact) => String(artifact.id)).join('\u0000');

  useEffect(() => {
    const tab = tabForArrivals(known.current, shown);
    known.current = shown;
    if (tab) setRight(tab);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [ids]);

  const panel = (artifact: Artifact) => {
    if (artifact.type === 'plan') return { label: t('inspiration.detail.workspace.researchPlan'), children: <ResearchPlan artifact={artifact as PlanArtifact} /> };
    if (artifact.type === 'gpu_session') {
      const gpu = artifact as GpuSessionArtifact;
      return {
        label: <span title={gpu.label}>{t('inspiration.detail.workspace.gpuServer')}</span>,
        children: <GPUSession artifact={gpu} taskId={taskId} isOwner={isOwner} />,
      };
    }
    const search = artifact as { query?: string; label?: string };
    return { label: <span title={search.query || search.label}>{t('inspiration.detail.workspace.searchResults')}</span>, children: null };
  };

  return (
    <div className="tsr-agent-workspace">
      <Tabs
        activeKey={left}
        onChange={setLeft}
        items={[
          { key: 'chatbox', label: t('inspiration.detail.workspace.chatbox'), children: chat },
          { key: 'files', label: t('inspiration.detail.workspace.fileBrowser'), children: <FileBrowser workflowId={workflowId} /> },
        ]}
      />
      <Tabs
        className="tsr-agent-artifacts"
        activeKey={right}
        onChange={setRight}
        destroyInactiveTabPane
        items={[
          { key: 'features', label: t('inspiration.detail.workspace.features'), children: <Features status={status} isOwner={isOwner} /> },
          ...shown.map((artifact) => ({ key: artifactTabKey(artifact), ...panel(artifact) })),
          ...(preview ? [{ key: 'preview', label: t('inspiration.detail.workspace.preview'), children: <FilePreview key={preview.id} request={preview} /> }] : []),
        ]}
      />
    </div>
  );
}
