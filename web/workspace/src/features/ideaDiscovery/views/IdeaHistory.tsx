// Earlier idea workflows, newest first as the service lists them.
import { CheckCircleOutlined, DeleteOutlined, LoadingOutlined, MoreOutlined } from '@ant-design/icons';
import { Button, Dropdown, Modal, Tooltip, message } from 'antd';
import dayjs from '../../../dates';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router-dom';

import { useAppDispatch } from '../../../store/hooks';
import { deleteWorkflow } from '../discoveryThunks';
import { historyTitle } from '../ideaDiscovery';
import { claimFailure, failureText } from '../../../lib/failure';

export interface IdeaHistoryEntry {
  workflowId: string;
  title?: string;
  userPrompt?: string;
  planStatus?: string;
  status?: string;
  createdAt?: string;
}

const statusOf = (entry: IdeaHistoryEntry) => entry.planStatus ?? entry.status ?? '';

export function IdeaHistory({ entries, onReload }: { entries: IdeaHistoryEntry[]; onReload: () => void }) {
  const { t } = useTranslation();
  const dispatch = useAppDispatch();
  const navigate = useNavigate();

  const confirmDelete = (entry: IdeaHistoryEntry) =>
    Modal.confirm({
      title: t('ideaDiscovery.history.deleteTitle'),
      content: t('ideaDiscovery.history.deleteContent'),
      okText: t('ideaDiscovery.history.confirm'),
      cancelText: t('ideaDiscovery.history.cancel'),
      onOk: async () => {
        const action = await dispatch(deleteWorkflow(entry.workflowId));
        if (deleteWorkflow.fulfilled.match(action)) {
          onReload();
          void message.success(t('ideaDiscovery.history.deleted'));
        } else {
          void message.error(failureText(t, claimFailure(action.payload)));
        }
      },
    });

  return (
    <section className="tsr-idea-history">
      <h3>{t('ideaDiscovery.history.title')}</h3>
      <p>{t('ideaDiscovery.history.desc')}</p>
      <small>{t('ideaDiscovery.history.total', { count: entries.length })}</small>
      <ul>
        {entries.map((entry) => {
          const status = statusOf(entry);
          const live = status === 'running' || status === 'pending';
          const title = historyTitle(entry.userPrompt, entry.title);
          const prompt = String(entry.userPrompt ?? '');
          return (
            <li key={entry.workflowId}>
              <button
                type="button"
                className="tsr-idea-history-entry"
                onClick={() => navigate(`/app/agents/idea-discovery/${encodeURIComponent(entry.workflowId)}`, { replace: true })}
              >
                <span aria-hidden="true">{live ? <LoadingOutlined /> : <CheckCircleOutlined className={status === 'done' ? 'done' : undefined} />}</span>
                <Tooltip title={title} mouseEnterDelay={0.3}>
                  <strong className="tsr-ellipsis">{title}</strong>
                </Tooltip>
                <span className="tsr-idea-status">
                  {status === 'done'
                    ? t('ideaDiscovery.history.completed')
                    : status === 'failed'
                      ? t('ideaDiscovery.history.failed')
                      : t('ideaDiscovery.history.inProgress')}
                </span>
                <span className="tsr-idea-prompt">{prompt.length > 100 ? `${prompt.slice(0, 100)}...` : prompt}</span>
                <time>{entry.createdAt ? dayjs(entry.createdAt).format('YYYY/MM/DD HH:mm') : ''}</time>
              </button>
              <Dropdown
                trigger={['click']}
                menu={{
                  items: [{ key: 'delete', icon: <DeleteOutlined />, label: t('ideaDiscovery.history.delete') }],
                  onClick: () => confirmDelete(entry),
                }}
              >
                <Button type="text" icon={<MoreOutlined />} aria-label={t('ideaDiscovery.history.menu')} />
              </Dropdown>
            </li>
          );
        })}
      </ul>
    </section>
  );
}
