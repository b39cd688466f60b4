// The signed-out placeholder that pages show in place of their content.
import { Button } from 'antd';
import { useTranslation } from 'react-i18next';
import { useLocation } from 'react-router-dom';

import { startSignIn } from './authOverlay';
import './signIn.css';

export const SIGN_IN_ILLUSTRATION = '/assets/sign-in-BuvGqdqf.png';

export function defaultLoginPromptKey(pathname: string): string {
  if (pathname.startsWith('/app/library')) return 'collection.signInToCreateYourOwnLibrary';
  if (pathname.startsWith('/app/chat')) return 'aiChat.loginTip';
  if (pathname.startsWith('/app/survey')) return 'survey.loginTip';
  return 'auth.signIn';
}

export function LoginLayout({ img = SIGN_IN_ILLUSTRATION, text }: { img?: string; text?: string }) {
  const { t } = useTranslation();
  const { pathname } = useLocation();
  return (
    <div className="login-layout">
      <img src={img} width={131} height={131} alt="sign-in" />
      <div className="login-layout__prompt">{text ?? t(defaultLoginPromptKey(pathname))}</div>
      <Button type="primary" autoInsertSpace={false} className="login-layout__button" onClick={() => void startSignIn()}>
        {t('auth.signIn')}
      </Button>
    </div>
  );
}

export default LoginLayout;
