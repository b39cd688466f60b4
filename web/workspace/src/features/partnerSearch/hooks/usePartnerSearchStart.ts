// Starting a partner search: a session named after the query, then its result page.
import { message } from 'antd';
import { useCallback } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router-dom';

import { sessionService } from '../../../api/services';
import { EVENT_BUS_KEY, getGlobalEventBus } from '../../../lib/eventBus';
import { useAppSelector } from '../../../store/hooks';
import { signInLogto, userSelectors } from '../../../entities/user';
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
        const session = (await sessionService.createChat({ category: 'partner', title: text })) as { uuid?: string } | null;
        if (!session?.uuid) return;
        getGlobalEventBus().emit(EVENT_BUS_KEY.collapseSideBar, true);
        navigate(`/app/partner-search/${encodeURIComponent(session.uuid)}?q=${encodeURIComponent(text)}`, { state: { type } });
      } catch (error) {
        console.warn(error);
      }
    },
    [signedIn, navigate, t],
  );
}
