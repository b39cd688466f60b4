// "/app/agent/:id" and "/app/agent-share/:id": one agent workflow with its conversation.
import { Button, Result, Spin } from 'antd';
import { useEffect, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation, useParams } from 'react-router-dom';

import { EVENT_BUS_KEY, getGlobalEventBus } from '../../../lib/eventBus';
import { NotFound } from '../../../components/NotFound';
import { useAppSelector } from '../../../store/hooks';
import { useInspirationWorkflow } from '../hooks/useInspirationWorkflow';
import { Chatbox } from './Chatbox';
import { AgentWorkspace } from './workspace/AgentWorkspace';
import { Header } from './workspace/Header';
import type { WithUser } from '../../../entities/user';

export function InspirationDetailPage() {
  const { t } = useTranslation();
  const { id } = useParams();
  const location = useLocation();
  const navState = (location.state ?? {}) as { taskId?: string; title?: string };
  const userId = useAppSelector((state: WithUser) => state.user.user?.user_id);
  const { workflow, loading, failure, retry, refresh } = useInspirationWorkflow(id);
  const announced = useRef<{ title?: string; status?: unknown }>({});

  const isOwner = !!workflow && userId !== undefined && userId !== null && String(workflow.ownerUserId) === String(userId);
  const title = workflow?.title || navState.title || t('inspiration.title');

  useEffect(() => {
    if (!workflow || !id) return;
    const before = announced.current;
    const titleNew = !!workflow.title && !before.title;
    const statusChanged = before.status !== undefined && before.status !== workflow.status;
    announced.current = { title: workflow.title || before.title, status: workflow.status };
    if (titleNew || statusChanged) getGlobalEventBus().emit(EVENT_BUS_KEY.refreshInspirationList, { workflowId: id, title: workflow.title });
  }, [workflow, id]);

  useEffect(() => {
    announced.current = {};
  }, [id]);

  if (failure === 'notFound') return <NotFound />;
  if (failure === 'failed')
    return (
      <Result
        status="error"
        title={t('inspiration.detail.loadFailed')}
        extra={<Button onClick={retry}>{t('inspiration.detail.retry')}</Button>}
      />
    );

  return (
    <main className="tsr-inspiration-detail">
      {workflow && id ? (
        <Header
          key={id}
          workflowId={id}
          title={title}
          status={workflow.status as string | null}
          taskId={(workflow.taskId as string | null) ?? null}
          shared={workflow.shared}
          isOwner={isOwner}
          onResumed={retry}
          onRefresh={refresh}
        />
      ) : (
        <h1>{title}</h1>
      )}
      <Spin spinning={loading && !workflow}>
        {workflow && id && (
          <AgentWorkspace
            workflowId={id}
            status={workflow.status as string | null}
            artifacts={workflow.artifacts}
            taskId={(workflow.taskId as string | null) ?? null}
            isOwner={isOwner}
            chat={
              <Chatbox
                workflowId={id}
                taskId={(workflow.taskId as string | null) ?? navState.taskId ?? null}
                status={workflow.status as string | null}
                isOwner={isOwner}
                workflowType={workflow.workflowType as string | undefined}
                onStreamStopped={refresh}
              />
            }
          />
        )}
      </Spin>
    </main>
  );
}
