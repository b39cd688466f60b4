// The common confirmation dialog that code opens by a call, and the two dialog wrappers.
import { Modal as KitModal, Button, type ModalProps } from 'antd';
import { useRef, useState, type ReactNode } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { I18nextProvider, useTranslation } from 'react-i18next';

import i18n from '../i18n';
import { signInUnderCover } from '../entities/user';

export const DO_NOT_CLOSE = 'do_not_close';
export const COMMON_MODAL_ROOT_ID = 'common-modal';
export const COMMON_MODAL_CLOSE_DELAY_MS = 300;

export interface CommonModalButton {
  text?: ReactNode;
  show?: boolean;
  onClick?: () => unknown;
  callback?: (value: unknown) => void;
}

export interface CommonModalOptions {
  title?: ReactNode;
  content?: ReactNode;
  color?: 'primary' | 'danger';
  maskClosable?: boolean;
  confirmProps?: CommonModalButton;
  cancelProps?: CommonModalButton;
  hideFooter?: boolean;
  closeIcon?: ReactNode;
  afterClose?: () => void;
  className?: string;
  type?: string;
}

let root: Root | null = null;
let current = 0;

function ensureRoot(): Root {
  let element = document.getElementById(COMMON_MODAL_ROOT_ID);
  if (!element) {
    element = document.createElement('div');
    element.id = COMMON_MODAL_ROOT_ID;
    document.body.appendChild(element);
    root = null;
  }
  root ??= createRoot(element);
  return root;
}

interface ContentProps extends CommonModalOptions {
  register: (close: () => Promise<void>) => void;
  onClosed: () => void;
}

function CommonModalContent(props: ContentProps) {
  const { t } = useTranslation();
  const { title, content, color = 'primary', maskClosable = true, confirmProps, cancelProps, hideFooter, closeIcon } = props;
  const [open, setOpen] = useState(true);
  const [busy, setBusy] = useState<'confirm' | 'cancel' | null>(null);
  const closing = useRef<Promise<void> | null>(null);

  const close = () => {
    closing.current ??= new Promise<void>((resolve) => {
      setOpen(false);
      props.afterClose?.();
      setTimeout(() => {
        props.onClosed();
        resolve();
      }, COMMON_MODAL_CLOSE_DELAY_MS);
    });
    return closing.current;
  };
  props.register(close);

  const press = async (which: 'confirm' | 'cancel', button?: CommonModalButton) => {
    if (closing.current || busy) return;
    let value: unknown = undefined;
    const result = button?.onClick?.();
    if (result && typeof (result as Promise<unknown>).then === 'function') {
      setBusy(which);
      try {
        value = await result;
      } finally {
        setBusy(null);
      }
    } else {
      value = result;
    }
    if (value !== DO_NOT_CLOSE) await close();
    button?.callback?.(value);
  };

  const danger = color === 'danger';
  return (
    <KitModal
      open={open}
      width={480}
      centered
      title={title}
      closable={closeIcon !== undefined}
      closeIcon={closeIcon}
      maskClosable={maskClosable}
      keyboard
      wrapClassName="common-modal-wrapper"
      className={['common-modal-container', props.className].filter(Boolean).join(' ')}
      onCancel={() => void press('cancel', cancelProps)}
      footer={
        hideFooter ? null : (
          <div className="modal-footer" style={{ display: 'flex', justifyContent: 'flex-end', gap: 8 }}>
            {cancelProps?.show !== false && (
              <Button className="cancel-button" autoInsertSpace={false} loading={busy === 'cancel'} disabled={busy === 'cancel'} onClick={() => void press('cancel', cancelProps)}>
                {cancelProps?.text ?? t('common.cancel')}
              </Button>
            )}
            {confirmProps?.show !== false && (
              <Button
                type="primary"
                className="confirm-button"
                autoInsertSpace={false}
                loading={busy === 'confirm'}
                disabled={busy === 'confirm'}
                style={{ background: danger ? '#DE524C' : '#23282F', borderColor: danger ? '#DE524C' : '#23282F' }}
                onClick={() => void press('confirm', confirmProps)}
              >
                {confirmProps?.text ?? t('common.confirm')}
              </Button>
            )}
          </div>
        )
      }
    >
      <div className="modal-content">{content}</div>
    </KitModal>
  );
}

/** Opens the common dialog in its shared root; a second call replaces the open one. */
export function showCommonModal(options: CommonModalOptions): { destroy: () => Promise<void> } {
  current += 1;
  const id = current;
  let close: (() => Promise<void>) | null = null;
  const onClosed = () => {
    if (id !== current) return;
    root?.unmount();
    root = null;
    document.getElementById(COMMON_MODAL_ROOT_ID)?.remove();
  };
  ensureRoot().render(
    <I18nextProvider i18n={i18n}>
      <CommonModalContent key={id} {...options} register={(fn) => (close = fn)} onClosed={onClosed} />
    </I18nextProvider>,
  );
  return { destroy: () => (close ? close() : Promise.resolve(onClosed())) };
}

export function showRegisteredLoginModal() {
  return showCommonModal({
    title: i18n.t('search.registeredLoginTitle'),
    content: i18n.t('search.registeredLoginContent'),
    maskClosable: false,
    confirmProps: {
      text: i18n.t('auth.signIn'),
      // The sign-in carries the typed question, so the cover here keeps it.
      onClick: () => {
        void signInUnderCover();
      },
    },
    cancelProps: { text: i18n.t('common.cancel') },
  });
}

/** The kit's dialog, centred, without close control or footer unless the caller says otherwise. */
export function Modal({ className, ...props }: ModalProps) {
  return (
    <KitModal
      closable={false}
      footer={null}
      centered
      {...props}
      className={['modal-wrapper', className].filter(Boolean).join(' ')}
    />
  );
}

export function ModalLayout(props: ModalProps) {
  return (
    <KitModal
      className="modal-main-layout"
      closable={false}
      footer={null}
      centered
      destroyOnClose
      maskClosable
      {...props}
    />
  );
}
