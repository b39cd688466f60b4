// "/app/search": the workspace's first screen, where a question becomes a new search session.
import './search.css';
import { useCallback, useEffect, useState } from 'react';

import { NO_TEAM_ID } from '../../../api/services/sessions';
import { showRegisteredLoginModal } from '../../../components/Modal';
import { EVENT_BUS_KEY, getGlobalEventBus } from '../../../lib/eventBus';
import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import { getRestorableSearchCategory } from '../../../utils/enums';
import { aiFeedsThunks } from '../../aiFeeds';
import { reloadSessions, SEARCH_LIST_CATEGORIES } from '../../../entities/session';
import { signInLogto, userSelectors } from '../../../entities/user';
import { useSearchSession } from '../hooks/useSearchSession';
import { useSearchUrlHandler } from '../hooks/useSearchUrlHandler';
import { pageLoader, sessionPageAddress } from '../navigation';
import { ScholarSearchInput } from './ScholarSearchInput';

export function NewScholarSearch() {
  const dispatch = useAppDispatch();
  const { shouldShowLoading } = useSearchUrlHandler();
  const signedIn = useAppSelector(userSelectors.isRegisteredLogin);
  const visitor = useAppSelector(userSelectors.isLogin) && !signedIn;
  const { createNewSearchSession } = useSearchSession();
  const [loading, setLoading] = useState(false);

  // The sidebar's search history, read again for this screen (also while the sidebar is folded).
  useEffect(() => {
    if (signedIn) void reloadSessions(dispatch, { team_id: NO_TEAM_ID, category: SEARCH_LIST_CATEGORIES });
  }, [dispatch, signedIn]);

  // The feed preferences (sources, the user's settings, preset tags) load once a user is signed in.
  useEffect(() => {
    if (!signedIn) return;
    void dispatch(aiFeedsThunks.fetchSourceList());
    void dispatch(aiFeedsThunks.fetchUserConfig());
    void dispatch(aiFeedsThunks.fetchPresetTags());
  }, [dispatch, signedIn]);

  const search = useCallback(
    async (typed: string) => {
      const text = typed.trim();
      if (!text) return;
      setLoading(true);
      try {
        const category = getRestorableSearchCategory(StorageTTL.get(STORAGE_KEYS.SEARCH_CATEGORY)) ?? 'search';
        if (!signedIn) {
          // A visitor is told why the search needs an account; anyone else goes straight to sign-in.
          if (visitor) showRegisteredLoginModal();
          else void signInLogto();
          return;
        }
        const session = await createNewSearchSession(text, category);
        if (session?.uuid) {
          getGlobalEventBus().emit(EVENT_BUS_KEY.collapseSideBar, true);
          pageLoader.load(sessionPageAddress(session.uuid, { q: text }));
        }
      } finally {
        setLoading(false);
      }
    },
    [createNewSearchSession, signedIn, visitor],
  );

  if (shouldShowLoading) return null;
  return (
    <div className="tsr-new-search">
      <ScholarSearchInput onSearch={search} loading={loading} />
    </div>
  );
}
