// "/app/scholar-qa": the greeting and one question box; the first question opens a chat session.
import './scholarQa.css';
import { useCallback, useRef } from 'react';
import { useTranslation } from 'react-i18next';

import { showRegisteredLoginModal } from '../../../components/Modal';
import { EVENT_BUS_KEY, getGlobalEventBus } from '../../../lib/eventBus';
import { useAppSelector } from '../../../store/hooks';
import { signInLogto, userSelectors } from '../../../entities/user';
import { useIndexedCount } from '../hooks/useIndexedCount';
import { useScholarTyperLogic } from '../hooks/useScholarTyperLogic';
import { ChatInput } from './ChatInput';

export const QUESTION_THROTTLE_MS = 5_000;

/** The greeting's name: the preferred user name and a full stop, unless it is missing or "user". */
export function greetingName(preferred: unknown): string {
  if (typeof preferred !== 'string' || preferred === '' || preferred.toLowerCase() === 'user') return '';
  return `${preferred}.`;
}

export function ScholarQA() {
  const { t } = useTranslation();
  const user = useAppSelector(userSelectors.user);
  const registered = useAppSelector(userSelectors.isRegisteredLogin);
  const visitor = useAppSelector(userSelectors.isLogin) && !registered;
  const { inputValue, setInputValue, handleSendMessage, newSessionLoading } = useScholarTyperLogic();
  const { counts, loading, failed } = useIndexedCount(true);
  const lastSent = useRef<number | null>(null);

  const enter = useCallback(
    (text: string) => {
      if (!text.trim()) return;
      if (!registered) {
        // A visitor is told why the question needs an account; anyone else goes straight to sign-in.
        if (visitor) showRegisteredLoginModal();
        else void signInLogto();
        return;
      }
      const now = Date.now();
      if (lastSent.current !== null && now - lastSent.current < QUESTION_THROTTLE_MS) return;
      lastSent.current = now;
      getGlobalEventBus().emit(EVENT_BUS_KEY.collapseSideBar, true);
      void handleSendMessage(text).then((sent) => {
        // A question whose session could not be made was not sent: asking again goes through at once.
        if (!sent && lastSent.current === now) lastSent.current = null;
      });
    },
    [handleSendMessage, registered, visitor],
  );

  return (
    <div className="tsr-scholar-qa" data-screen="ScholarQA">
      <h1 className="tsr-scholar-qa-hello">
        <span className="tsr-scholar-qa-illustration" aria-hidden="true" />{' '}
        {t('scholarQa.hello', { userName: greetingName(user?.preferred_username) })}
      </h1>
      <ChatInput
        mode="question"
        value={inputValue}
        onChange={setInputValue}
        onEnter={enter}
        placeholder={t('scholarQa.searchPlaceholder')}
        counts={counts}
        loading={loading}
        countFailed={failed}
        sending={newSessionLoading}
      />
    </div>
  );
}
