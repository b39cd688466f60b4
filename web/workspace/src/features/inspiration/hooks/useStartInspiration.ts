// Starting an agent workflow: sign-in first for somebody without a registered account.
import { message } from 'antd';
import { useCallback, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router-dom';

import { inspirationService } from '../../../api/services';
import { useAppSelector } from '../../../store/hooks';
import { signInLogto, userSelectors } from '../../../entities/user';
import { createdId } from '../../../utils/createdId';

export type AgentWorkflowType = 'universal_agent' | 'universal_agent_deepseek';

export function useStartInspiration() {
  const { t, i18n } = useTranslation();
  const navigate = useNavigate();
  const registered = useAppSelector(userSelectors.isRegisteredLogin);
  const [isGenerating, setIsGenerating] = useState(false);

  const startInspiration = useCallback(
    async (tips?: string, type: AgentWorkflowType = 'universal_agent') => {
      if (!registered) {
        signInLogto();
        return;
      }
      setIsGenerating(true);
      try {
        const created = await inspirationService.createWorkflow({ type, language: i18n.language });
        // An answer without the workflow's id made nothing to open: told as a failed create.
        const id = createdId(created.workflowId);
        if (!id) throw new Error('the created workflow has no id');
        navigate(`/app/agent/${encodeURIComponent(id)}`, { state: { taskId: created.taskId, tips } });
      } catch {
        void message.error(t('inspiration.requestFailed'));
      } finally {
        setIsGenerating(false);
      }
    },
    [registered, i18n.language, navigate, t],
  );

  return { startInspiration, isGenerating };
}
