// Sign-in and sign-up entries for visitors.
import { useTranslation } from 'react-i18next';

import { signInLogto, signUpLogto } from '../../features/user/signIn';
import { STORAGE_KEYS, StorageTTL } from '../../lib/storage';

export function AuthButtons() {
  const { t } = useTranslation();
  const signIn = () => {
    StorageTTL.remove(STORAGE_KEYS.LAST_SEARCH);
    void signInLogto();
  };
  return (
    <div className="auth-buttons">
      <button type="button" className="auth-sign-in" onClick={signIn}>
        {t('auth.signIn')}
      </button>
      <button type="button" className="auth-sign-up" onClick={() => void signUpLogto()}>
        {t('auth.signUp')}
      </button>
    </div>
  );
}
