// Turns the session page's address into work: `q` asks a question, `hq` creates a session first,
// `oq` + `uid` start the guided example, and a booked run is resumed.
import { useEffect, useRef, useState } from 'react';
import { useLocation, useNavigate, useParams, useSearchParams } from 'react-router-dom';

import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import { chatSelectors, type ChatReads } from '../../../entities/chat';
import { sessionActions, toSessionUuid } from '../../../entities/session';
import { useOnboarding } from './useOnboarding';
import { useSearchMessage } from './useSearchMessage';
import { useSearchSession } from './useSearchSession';

const storedCategory = () => StorageTTL.get<string>(STORAGE_KEYS.SEARCH_CATEGORY) || 'search';

export function useSearchUrlHandler() {
  const dispatch = useAppDispatch();
  const { uuid: routeId } = useParams();
  const sessionUuid = routeId ? toSessionUuid(routeId) : null;
  const [searchParams, setSearchParams] = useSearchParams();
  const location = useLocation();
  const navigate = useNavigate();
  const hasRound = useAppSelector((state: ChatReads) => chatSelectors.getCurrentRound(state) !== null);
  const { sendMessage, refreshSessionMessage } = useSearchMessage();
  const { sendRequest: startOnboarding } = useOnboarding();
  const { createNewSearchSession } = useSearchSession();
  const [creating, setCreating] = useState(false);

  const seen = useRef(new Set<string>());
  const processed = useRef(false);
  const lastUuid = useRef<string | null | undefined>(undefined);

  const q = searchParams.get('q');
  const hq = searchParams.get('hq')?.trim() ?? '';
  const oq = searchParams.get('oq');
  const uid = searchParams.get('uid');

  // A new session in the address: remember it, count it as unprocessed, resume a booked run.
  useEffect(() => {
    if (lastUuid.current === sessionUuid) return;
    lastUuid.current = sessionUuid;
    processed.current = false;
    if (!sessionUuid) return;
    dispatch(sessionActions.setSearchSessionId(sessionUuid));
    if (storedCategory() !== 'quick_search') void refreshSessionMessage();
  }, [dispatch, refreshSessionMessage, sessionUuid]);

  useEffect(() => {
    const idle = !hasRound && !processed.current;
    if (!idle) return;
    const without = (...keys: string[]) => {
      const next = new URLSearchParams(searchParams);
      for (const key of keys) next.delete(key);
      return next;
    };

    if (sessionUuid && q && !seen.current.has(`q:${sessionUuid}:${q}`)) {
      seen.current.add(`q:${sessionUuid}:${q}`);
      processed.current = true;
      setSearchParams(without('q'), { replace: true, state: location.state });
      if (storedCategory() === 'quick_search') return;
      void sendMessage(sessionUuid, q, 'url');
      return;
    }

    if (hq && !seen.current.has(`hq:${hq}`)) {
      seen.current.add(`hq:${hq}`);
      processed.current = true;
      const category = storedCategory();
      if (category === 'quick_search') return;
      setSearchParams(without('hq'), { replace: true, state: location.state });
      setCreating(true);
      void (async () => {
        try {
          const session = await createNewSearchSession(hq, category);
          if (session?.uuid) {
            const rest = without('hq').toString();
            navigate(`/app/search/${session.uuid}${rest ? `?${rest}` : ''}`, { replace: true, state: location.state });
            await sendMessage(session.uuid, hq, 'url');
          }
        } finally {
          setCreating(false);
        }
      })();
      return;
    }

    if (sessionUuid && oq && uid && !seen.current.has(`oq:${sessionUuid}:${oq}:${uid}`)) {
      seen.current.add(`oq:${sessionUuid}:${oq}:${uid}`);
      processed.current = true;
      setSearchParams(without('oq', 'uid'), { replace: true, state: location.state });
      const lang = StorageTTL.get<string>(STORAGE_KEYS.LANG) || 'en';
      void startOnboarding({ session_id: sessionUuid, query: oq, uuid: uid, lang });
    }
  }, [
    createNewSearchSession,
    hasRound,
    hq,
    location.state,
    navigate,
    oq,
    q,
    searchParams,
    sendMessage,
    sessionUuid,
    setSearchParams,
    startOnboarding,
    uid,
  ]);

  return { shouldShowLoading: creating || searchParams.has('q'), urlQueryProcessed: processed.current };
}
