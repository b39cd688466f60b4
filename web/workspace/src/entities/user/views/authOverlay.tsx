// The full-window cover shown while the page hands over to the sign-in page. In a browser the
// sign-in page replaces the document at once. In the desktop the sign-in opens in the system
// browser, so once the address went there the cover offers Cancel and lifts itself on the first
// window focus after a blur (the user came back without finishing).
import { Button, Spin } from 'antd';
import { createRoot, type Root } from 'react-dom/client';

import { isDesktopRuntime } from '@tessarka/common/desktop';
import { signInLogto } from '../signIn';
import i18n from '../../../i18n';
import { forgetLastSearch } from '../../../store/storedKeys';

export const AUTH_OVERLAY_ID = 'auth-redirect-overlay';

const coverStyle = {
  position: 'fixed',
  inset: 0,
  zIndex: 10000,
  display: 'flex',
  flexDirection: 'column',
  alignItems: 'center',
  justifyContent: 'center',
  gap: 16,
  background: 'linear-gradient(180deg, #f6faff 0%, #e8f3ff 100%)',
} as const;

interface OverlayHandle {
  element: HTMLDivElement;
  root: Root;
  cancellable: boolean;
}

let current: OverlayHandle | null = null;

function OverlayContent({ cancellable, onCancel }: { cancellable: boolean; onCancel: () => void }) {
  return (
    <div style={coverStyle} role="status" aria-live="polite">
      <Spin size="large" />
      <div>{i18n.t('auth.redirectingToLogin')}</div>
      {cancellable && <Button autoInsertSpace={false} onClick={onCancel}>{i18n.t('common.cancel')}</Button>}
    </div>
  );
}

function render(handle: OverlayHandle) {
  handle.root.render(<OverlayContent cancellable={handle.cancellable} onCancel={removeAuthOverlay} />);
}

/** Covers the page; a second call while one cover stands does nothing. */
export function showAuthOverlay(): void {
  try {
    if (current || document.getElementById(AUTH_OVERLAY_ID)) return;
    const element = document.createElement('div');
    element.id = AUTH_OVERLAY_ID;
    document.body.appendChild(element);
    current = { element, root: createRoot(element), cancellable: false };
    render(current);
  } catch {
    // The sign-in goes on without the cover.
  }
}

let focusCleanup: (() => void) | null = null;

export function removeAuthOverlay(): void {
  focusCleanup?.();
  focusCleanup = null;
  const handle = current;
  current = null;
  if (!handle) return;
  try {
    handle.root.unmount();
  } finally {
    handle.element.remove();
  }
}

/** The address went to the system browser: offer Cancel and lift on the user's return. */
export function markAuthOverlayHandedOff(): void {
  const handle = current;
  if (!handle || handle.cancellable) return;
  handle.cancellable = true;
  render(handle);
  let blurred = typeof document.hasFocus === 'function' ? !document.hasFocus() : false;
  const onBlur = () => {
    blurred = true;
  };
  const onFocus = () => {
    if (blurred) removeAuthOverlay();
  };
  window.addEventListener('blur', onBlur);
  window.addEventListener('focus', onFocus);
  focusCleanup = () => {
    window.removeEventListener('blur', onBlur);
    window.removeEventListener('focus', onFocus);
  };
}

/**
 * Covers the page and starts the sign-in; the last query stays for the sign-in to carry. In the
 * desktop the cover then offers Cancel and lifts when the user comes back to the window.
 */
export async function signInUnderCover(): Promise<void> {
  showAuthOverlay();
  await signInLogto();
  if (isDesktopRuntime()) markAuthOverlayHandedOff();
}

/** "Sign In" everywhere: forget the last query, cover the page, start the sign-in. */
export async function startSignIn(): Promise<void> {
  forgetLastSearch();
  await signInUnderCover();
}
