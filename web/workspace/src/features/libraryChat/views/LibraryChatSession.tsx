// The sidebar's list of the account's library chat sessions: the current one highlighted, a row
// opens its answers on the Q&A page, and the row menu asks the session dialogs to rename or delete.
import { DeleteOutlined, EditOutlined, MoreOutlined } from '@ant-design/icons';
import { Button, Dropdown, Spin } from 'antd';
import { useCallback } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router-dom';

import { NO_TEAM_ID } from '../../../api/services/sessions';
import { LoadFailed } from '../../../components/LoadFailed';
import { EVENT_BUS_KEY, getGlobalEventBus } from '../../../lib/eventBus';
import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import { processSessionTitle } from '../../../utils/text';
import { fetchSessions, setChatSessionId, type SessionRecord, type WithSession } from '../../../entities/session';
import { useLoadStatus, userSelectors } from '../../../entities/user';
import '../views/AppChat.css';

export const LIBRARY_CHAT_CATEGORY = ['chat'];

export function LibraryChatSession() {
  const { t } = useTranslation();
  const dispatch = useAppDispatch();
  const navigate = useNavigate();
  const registered = useAppSelector(userSelectors.isRegisteredLogin);
  const sessions = useAppSelector((state: WithSession) => state.session.chatSession);
  const currentId = useAppSelector((state: WithSession) => state.session.chat_session_id);

  const load = useCallback(
    () => dispatch(fetchSessions({ team_id: NO_TEAM_ID, category: LIBRARY_CHAT_CATEGORY, isLibraryChat: true })),
    [dispatch],
  );
  const { status, retry } = useLoadStatus(load, { enabled: registered });

  if (!registered) return null;
  // A failed load is told with Retry, never left as an empty list; the first load shows a spinner.
  if (status === 'failed') return <LoadFailed onRetry={retry} />;
  if (status === 'loading' && !(sessions ?? []).length) return <Spin size="small" aria-busy="true" />;

  const open = (session: SessionRecord) => {
    dispatch(setChatSessionId(session.uuid));
    navigate(`/app/scholar-qa/${encodeURIComponent(session.uuid)}`);
  };

  return (
    <div className="tsr-library-chat-sessions" role="list">
      {(sessions ?? []).map((session) => {
        const title = processSessionTitle(session.name || session.title, 'chat');
        return (
          <div
            key={session.uuid}
            role="listitem"
            tabIndex={0}
            data-session-row={session.uuid}
            aria-current={session.uuid === currentId ? 'true' : undefined}
            className={`tsr-library-chat-sessions__row${session.uuid === currentId ? ' is-current' : ''}`}
            onClick={() => open(session)}
            onKeyDown={(event) => {
              if (event.key === 'Enter') open(session);
            }}
          >
            <span className="tsr-library-chat-sessions__title" title={title}>
              {title}
            </span>
            <span onClick={(event) => event.stopPropagation()} onKeyDown={(event) => event.stopPropagation()}>
              <Dropdown
                trigger={['click']}
                placement="bottomRight"
                menu={{
                  items: [
                    { key: 'rename', icon: <EditOutlined />, label: t('common.rename') },
                    { key: 'delete', icon: <DeleteOutlined />, danger: true, label: t('common.delete') },
                  ],
                  onClick: ({ key }) =>
                    getGlobalEventBus().emit(key === 'rename' ? EVENT_BUS_KEY.editSession : EVENT_BUS_KEY.deleteSession, session),
                }}
              >
                <Button type="text" size="small" icon={<MoreOutlined />} aria-label={t('aiChat.sessionActions')} title={t('aiChat.sessionActions')} />
              </Dropdown>
            </span>
          </div>
        );
      })}
    </div>
  );
}

export default LibraryChatSession;
