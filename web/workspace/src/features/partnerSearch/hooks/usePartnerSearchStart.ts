// Starting a partner search: a session named after the query, then its result page.
import { message } from 'antd';
import { useCallback } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router-dom';

import { sessionService } from '../../../api/services';
import { EVENT_BUS_KEY, getGlobalEventBus } from '../../../lib/eventBus';
import { useAppSelector } from '../../../store/hooks';
import { signInLogto, userSelectors } from '../../../entities/user';
import { createdId } from '../../../utils/createdId';
import { PartnerSearchCategoryEnum, isPartnerMember } from '../partnerSearch';

export function usePartnerSearchStart() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const signedIn = useAppSelector(userSelectors.isRegisteredLogin);

  return useCallback(
    async (query: string, type: string = PartnerSearchCategoryEnum.BOOK) => {
      const text = query.trim();
      if (!text) return;
      if (!signedIn) {
        signInLogto();
        return;
      }
      if (!isPartnerMember()) {
        void message.error(t('partnerSearch.partnerSearchOnlyForPartnerOrg'));
        return;
      }
      try {
        const session = (await sessionService.createChat({ category: 'partner', title: text })) as { uuid?: unknown } | null;
        // An answer without the new session's id made nothing to open: told as a failed create.
        const id = createdId(session?.uuid);
        if (!id) throw new Error('the created session has no id');
        getGlobalEventBus().emit(EVENT_BUS_KEY.collapseSideBar, true);
        navigate(`/app/partner-search/${encodeURIComponent(id)}?q=${encodeURIComponent(text)}`, { state: { type } });
      } catch (error) {
        console.warn(error);
        void message.error(t('partnerSearch.requestFailed'));
      }
    },
    [signedIn, navigate, t],
  );
}
