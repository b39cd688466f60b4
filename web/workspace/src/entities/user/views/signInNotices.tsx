// The notices of a returning sign-in: "Signing you in..." while the code is exchanged (with Cancel
// while the wait can still be given up), and "Sign-in did not complete" with a way to sign in again.
import { Button } from 'antd';
import type { MessageInstance } from 'antd/es/message/interface';

import { startSignIn } from './authOverlay';

type Translate = (key: string) => string;
/** The kit's message calls; they exist only under its app frame (the workspace root). */
type Notices = Partial<Pick<MessageInstance, 'open' | 'destroy'>>;

/** The key of the notice that shows while a sign-in's code is exchanged. */
export const SIGN_IN_PROGRESS_KEY = 'tsr-sign-in-progress';
/** The key of the notice that says a sign-in did not complete. */
export const SIGN_IN_NOT_COMPLETED_KEY = 'tsr-sign-in-not-completed';

interface NoticeAction {
  label: string;
  onClick: () => void;
}

/** Opens (or updates) the notice under `key`: its text, and a link-like button when given one. */
function openNotice(notices: Notices, key: string, type: 'loading' | 'warning', duration: number, text: string, action?: NoticeAction): void {
  void notices.open?.({
    type,
    key,
    duration,
    content: (
      <span className="tsr-sign-in-notice">
        <span>{text}</span>
        {action && (
          <Button type="link" size="small" autoInsertSpace={false} onClick={action.onClick}>
            {action.label}
          </Button>
        )}
      </span>
    ),
  });
}

/** Shows (or updates) the progress notice; `cancel` adds the Cancel control. */
export function showSignInProgress(notices: Notices, t: Translate, cancel?: () => void): void {
  openNotice(notices, SIGN_IN_PROGRESS_KEY, 'loading', 0, t('auth.signingIn'), cancel && { label: t('common.cancel'), onClick: cancel });
}

export function hideSignInProgress(notices: Notices): void {
  notices.destroy?.(SIGN_IN_PROGRESS_KEY);
}

/** Says that the sign-in did not complete, with Sign In to start it again. */
export function showSignInNotCompleted(notices: Notices, t: Translate): void {
  const signInAgain = () => {
    notices.destroy?.(SIGN_IN_NOT_COMPLETED_KEY);
    void startSignIn();
  };
  openNotice(notices, SIGN_IN_NOT_COMPLETED_KEY, 'warning', 8, t('errors.signInNotCompleted'), { label: t('auth.signIn'), onClick: signInAgain });
}
