// "Sign In" and "Sign Up" side by side for a user who is not signed in.
import { useTranslation } from 'react-i18next';

import { signUpLogto } from '../signIn';
import { startSignIn } from './authOverlay';
import './signIn.css';

export function AuthButtons({ collapsed = false }: { collapsed?: boolean }) {
  const { t } = useTranslation();
  if (collapsed) return null;
  return (
    <div className="auth-buttons">
      <button type="button" className="auth-buttons__sign-in" onClick={() => void startSignIn()}>
        {t('auth.signIn')}
      </button>
      <button type="button" className="auth-buttons__sign-up" onClick={() => void signUpLogto()}>
        {t('auth.signUp')}
      </button>
    </div>
  );
}

export default AuthButtons;
