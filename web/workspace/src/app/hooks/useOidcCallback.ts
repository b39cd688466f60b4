// Completes a sign-in when the page's query carries the provider's code. The code is exchanged
// only when the returned `state` is exactly the one this page stored with the request; neither
// the code nor the state is ever logged.
import { App as AntApp } from 'antd';
import { useEffect, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation, useNavigate, type NavigateFunction } from 'react-router-dom';

import { isDesktopRuntime } from '@tessarka/common/desktop';
import { captureAnalyticsEvent } from '../../lib/analytics';
import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import { storedKeyActions } from '../../store/storedKeys';
import { thunks } from '../store/thunks';
import { useAppDispatch, type AppDispatch } from '../../store/hooks';
import { throttle } from '../../utils/throttle';
import { resetLocalDbState } from '../../entities/localLibrary';
import {
  getLogtoAuthRedirectUri,
  hideSignInProgress,
  readStoredVisitor,
  showSignInNotCompleted,
  showSignInProgress,
} from '../../entities/user';

export const OIDC_CALLBACK_THROTTLE_MS = 2_000;

export function loginTypeOf(query: URLSearchParams): 'google' | 'apple' | 'email' {
  const raw = ['idp', 'provider', 'login_type'].map((key) => query.get(key)).find((v) => v !== null) ?? '';
  const lower = raw.toLowerCase();
  if (lower.includes('google')) return 'google';
  if (lower.includes('apple')) return 'apple';
  return 'email';
}

function searchTextOf(state: string | null): string | undefined {
  if (state === null) return undefined;
  try {
    const parsed = JSON.parse(state) as { q?: unknown };
    return typeof parsed?.q === 'string' && parsed.q !== '' ? decodeURIComponent(parsed.q) : undefined;
  } catch (error) {
    console.log('[OIDC Debug] Failed to parse state:', (error as Error)?.name ?? 'error');
    return undefined;
  }
}

/** How long a sign-in waits for the exchange of its code before it counts as not completed. */
export const SIGN_IN_EXCHANGE_WAIT_MS = 30_000;

export interface CallbackHooks {
  /** An accepted code goes to the service; `cancel` gives up waiting for its answer. */
  onExchange?: (cancel: () => void) => void;
  /** The exchange signed the user in; what follows (their account, the session they asked for) cannot be cancelled. */
  onSignedIn?: () => void;
  /** The longest wait for the exchange's answer. */
  exchangeWaitMs?: number;
}

/**
 * One pass over a returning query; answers whether a code was exchanged successfully. The exchange
 * is aborted when it is cancelled or has not answered within its wait, so an answer that comes
 * after that signs nobody in: the pass has ended as a sign-in that did not complete.
 */
export async function handleOidcCallback(
  search: string,
  dispatch: AppDispatch,
  navigate: NavigateFunction,
  { onExchange, onSignedIn, exchangeWaitMs = SIGN_IN_EXCHANGE_WAIT_MS }: CallbackHooks = {},
): Promise<boolean> {
  const query = new URLSearchParams(search);
  const code = query.get('code');
  if (!code) {
    console.log('[OIDC Debug] No code parameter found, exiting');
    return false;
  }
  const state = query.get('state');
  const expected = StorageTTL.get<string>(STORAGE_KEYS.OIDC_STATE);
  if (state === null || expected === null || state !== expected) {
    console.warn('[OIDC Debug] State does not match the sign-in request, ignoring the code');
    return false;
  }
  dispatch(storedKeyActions.signInStateUsed());
  const text = searchTextOf(state);
  const loginType = loginTypeOf(query);

  const exchange = dispatch(
    thunks.user.userCallback({
      code,
      redirect_uri: getLogtoAuthRedirectUri(),
      visitor_id: readStoredVisitor()?.visitor_id ?? null,
    }),
  );
  const giveUp = () => exchange.abort();
  const bound = setTimeout(giveUp, exchangeWaitMs);
  onExchange?.(giveUp);
  const result = await exchange.finally(() => clearTimeout(bound));
  if (!thunks.user.userCallback.fulfilled.match(result)) {
    captureAnalyticsEvent('user_login_finished', { login_type: loginType, is_success: false });
    return false;
  }
  onSignedIn?.();

  const userId = result.payload?.user_id;
  if (isDesktopRuntime() && typeof userId === 'string' && userId !== '') {
    dispatch(resetLocalDbState());
    const db = await dispatch(thunks.localDb.initAccountDb(userId));
    if (thunks.localDb.initAccountDb.fulfilled.match(db) && db.payload) {
      await dispatch(thunks.localDb.getLocalBootstrapStatus(userId));
    }
  }
  dispatch(storedKeyActions.visitorLeft());
  captureAnalyticsEvent('user_login_finished', { login_type: loginType, is_success: true });
  const category = StorageTTL.get<string>(STORAGE_KEYS.SEARCH_CATEGORY);

  if (text !== undefined) {
    const created = await dispatch(thunks.session.createChat({ title: text, category: category || 'search' }));
    const uuid = thunks.session.createChat.fulfilled.match(created)
      ? (created.payload as { uuid?: unknown } | null)?.uuid
      : undefined;
    if (typeof uuid !== 'string' || uuid === '') return true;
    navigate(`/app/search/${uuid}?q=${encodeURIComponent(text)}`, { replace: true });
  } else {
    navigate('/app/search', { replace: true });
  }
  return true;
}

/** The query keys a sign-in return carries: the code and state, or the provider's refusal. */
const RETURN_KEYS = ['code', 'state', 'error', 'error_description', 'error_uri'];

/** Whether a query is a sign-in return (a code, or the provider's refusal). */
export const isSignInReturn = (search: string): boolean => {
  const query = new URLSearchParams(search);
  return query.has('code') || query.has('error');
};

/** The query without the sign-in return's keys ("" when nothing else is left). */
export function withoutSignInReturn(search: string): string {
  const query = new URLSearchParams(search);
  for (const key of RETURN_KEYS) query.delete(key);
  const rest = query.toString();
  return rest ? `?${rest}` : '';
}

/**
 * Mounted by the layouts; handles at most one returning query per throttle window. While an
 * accepted code is exchanged a notice says the user is being signed in, with Cancel; it stays,
 * without Cancel, while the account and the session the user asked for are opened. A return that
 * did not sign the user in (the provider refused, the state did not match, the exchange failed,
 * was cancelled or did not answer in time) leaves no code or state in the address and says so,
 * with Sign In to try again.
 */
export function useOidcCallback(throttleMs = OIDC_CALLBACK_THROTTLE_MS, exchangeWaitMs = SIGN_IN_EXCHANGE_WAIT_MS): void {
  const location = useLocation();
  const navigate = useNavigate();
  const dispatch = useAppDispatch();
  const { t } = useTranslation();
  const { message } = AntApp.useApp();
  const latest = useRef({ dispatch, navigate, pathname: location.pathname, message, t });
  latest.current = { dispatch, navigate, pathname: location.pathname, message, t };
  const run = useRef<((search: string) => void) | null>(null);
  if (!run.current) {
    run.current = throttle(
      (search: string) => {
        let shown = false;
        const showProgress = (cancel?: () => void) => {
          shown = true;
          showSignInProgress(latest.current.message, latest.current.t, cancel);
        };
        const pass = handleOidcCallback(search, latest.current.dispatch, latest.current.navigate, {
          onExchange: showProgress,
          onSignedIn: () => showProgress(),
          exchangeWaitMs,
        });
        const hideProgress = () => {
          if (shown) hideSignInProgress(latest.current.message);
        };
        void pass.then(hideProgress, hideProgress);
        void pass.then((signedIn) => {
          if (signedIn || !isSignInReturn(search)) return;
          const { navigate: go, pathname, message: notices, t: text } = latest.current;
          go({ pathname, search: withoutSignInReturn(search) }, { replace: true });
          showSignInNotCompleted(notices, text);
        });
      },
      throttleMs,
      { trailing: false },
    );
  }
  useEffect(() => {
    run.current?.(location.search);
  }, [location.search]);
}
