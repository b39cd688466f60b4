// The agent workspace header: title, status, and for the owner Resume, Terminate and Share.
import { Button, Modal, message } from 'antd';
import copy from 'copy-to-clipboard';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import { inspirationService } from '../../../../api/services';
import { getBrandSeoConfig } from '@tessarka/common/brand';
import { WorkspaceHeader } from '../../../../components/agentWorkspace/WorkspaceHeader';
import { EVENT_BUS_KEY, getGlobalEventBus } from '../../../../lib/eventBus';
import { shareAddress } from '../../workspacePanels';

const BADGES: Record<string, string> = { done: 'completed', failed: 'failed', paused: 'paused', running: 'running', pending: 'pending' };

export interface AgentHeaderProps {
  workflowId: string;
  title: string;
  status: string | null;
  taskId: string | null;
  shared: boolean;
  isOwner: boolean;
  onResumed: () => void;
  onRefresh: () => void;
}

export function Header({ workflowId, title, status, taskId, shared, isOwner, onResumed, onRefresh }: AgentHeaderProps) {
  const { t } = useTranslation();
  const [busy, setBusy] = useState<'resume' | 'terminate' | 'share' | null>(null);
  const [isShared, setIsShared] = useState(shared);
  const badge = status ? BADGES[status] : undefined;

  const resume = async () => {
    if (!taskId) return;
    setBusy('resume');
    try {
      const answer = (await inspirationService.resumeTask(workflowId, taskId)) as { taskId?: unknown } | null;
      if (!answer?.taskId) throw new Error('no task');
      void message.success(t('inspiration.detail.header.taskResumed'));
      getGlobalEventBus().emit(EVENT_BUS_KEY.refreshInspirationList, { workflowId });
      onResumed();
    } catch {
      void message.error(t('inspiration.detail.header.resumeFailed'));
    } finally {
      setBusy(null);
    }
  };

  const terminate = () =>
    Modal.confirm({
      title: t('inspiration.detail.header.terminateTitle'),
      content: t('inspiration.detail.header.terminateContent'),
      okText: t('inspiration.detail.header.confirm'),
      okButtonProps: { danger: true },
      cancelText: t('inspiration.detail.header.cancel'),
      onOk: async () => {
        setBusy('terminate');
        try {
          await inspirationService.terminateTask(workflowId);
          void message.success(t('inspiration.detail.header.taskTerminated'));
          getGlobalEventBus().emit(EVENT_BUS_KEY.refreshInspirationList, { workflowId });
          onRefresh();
        } catch {
          void message.error(t('inspiration.detail.header.terminationFailed'));
        } finally {
          setBusy(null);
        }
      },
    });

  const toggleShare = async () => {
    const before = isShared;
    setBusy('share');
    try {
      const answer = (await inspirationService.updateSharing(workflowId, !before)) as { shared?: unknown } | null;
      const now = Boolean(answer?.shared);
      setIsShared(now);
      if (now) {
        copy(shareAddress(getBrandSeoConfig().siteUrl, window.location.origin, window.location.pathname));
        void message.success(t('inspiration.detail.header.linkCopied'));
      } else {
        void message.success(t('inspiration.detail.header.unshared'));
      }
      onRefresh();
    } catch {
      void message.error(t(before ? 'inspiration.detail.header.unshareFailed' : 'inspiration.detail.header.shareFailed'));
    } finally {
      setBusy(null);
    }
  };

  return (
    <WorkspaceHeader
      className="tsr-agent-header"
      title={title}
      badge={
        badge
          ? { kind: badge, label: t(`inspiration.detail.header.${badge}`), active: status === 'running' || status === 'pending' }
          : undefined
      }
      actions={
        isOwner && (
          <>
            {(status === 'paused' || status === 'done' || status === 'failed') && (
              <Button disabled={busy !== null || !taskId} onClick={() => void resume()}>
                {busy === 'resume' ? t('inspiration.detail.header.resuming') : t('inspiration.detail.header.resume')}
              </Button>
            )}
            {status === 'running' && (
              <Button danger disabled={busy !== null} onClick={terminate}>
                {busy === 'terminate' ? t('inspiration.detail.header.terminating') : t('inspiration.detail.header.terminate')}
              </Button>
            )}
            <Button disabled={busy !== null} onClick={() => void toggleShare()}>
              {busy === 'share'
                ? t('inspiration.detail.header.sharing')
                : isShared
                  ? t('inspiration.detail.header.unshare')
                  : t('inspiration.detail.header.share')}
            </Button>
          </>
        )
      }
    />
  );
}
