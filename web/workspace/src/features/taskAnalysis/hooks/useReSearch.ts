// "Re-Search": a new search session for the task's question, asked with the edited task (when it
// was edited) so the service knows what changed and from which session.
import { useNavigate, useParams } from 'react-router-dom';

import { getItem, STORAGE_KEYS } from '@tessarka/common/storage';
import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import { CompletionAction } from '../../../utils/enums';
import { chatActions, chatSelectors } from '../../../entities/chat';
import { postSearchTrack, useSearchSession, useSse } from '../../search';
import { sessionActions, sessionSelectors } from '../../../entities/session';
import type { useTaskAnalysis } from './useTaskAnalysis';

export function useReSearch(task: ReturnType<typeof useTaskAnalysis>) {
  const dispatch = useAppDispatch();
  const navigate = useNavigate();
  const { uuid } = useParams();
  const round = useAppSelector(chatSelectors.getCurrentRound);
  const sessionId = useAppSelector(sessionSelectors.currentSessionId);
  const { createNewSearchSession } = useSearchSession();
  const { sendRequest } = useSse();

  return async () => {
    const question = String(task.currentTask.original_query ?? '').trim();
    if (!question) return;
    try {
      const parent = sessionId ?? uuid ?? round?.id ?? '';
      const category = String(getItem(STORAGE_KEYS.SEARCH_CATEGORY) ?? '') || 'search';
      const session = await createNewSearchSession(question, category);
      if (!session?.uuid) return;
      dispatch(sessionActions.insertSearchSession({ ...session, title: question }));
      void dispatch(postSearchTrack({ uuid: session.uuid, searchType: 'research', query: question }));
      dispatch(chatActions.sendMessage({ sessionId: session.uuid, message: question }));
      navigate(`/app/search/${session.uuid}`);
      const editedType = task.editedType;
      void sendRequest(question, {
        sessionId: session.uuid,
        metadata: {
          stream: false,
          search_scholar: true,
          slow_search: true,
          ...(editedType ? { edited_task: { task: task.currentTask, parent_session: parent, edited_type: editedType } } : {}),
          limit: 20,
          offset: 0,
          'x-billing': CompletionAction.Edit,
        },
      });
    } catch (error) {
      console.error('Re-Search create-new-session failed', error);
    }
  };
}
