// Shows and copies the link of a search or review share.
import { Button, Input, message, Modal, Spin, type InputRef } from 'antd';
import copy from 'copy-to-clipboard';
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import { shareLinkOf } from '../shareLink';
import { sharedActions, type WithShared } from '../sharedSlice';

export interface ShareLinkModalProps {
  open: boolean;
  onClose: () => void;
  currentLang: string;
}

export const COPIED_FOR_MS = 1600;

export function ShareLinkModal({ open, onClose, currentLang }: ShareLinkModalProps) {
  const { t } = useTranslation();
  const dispatch = useAppDispatch();
  const { shareResult, shareLoading, shareType } = useAppSelector((state: WithShared) => state.shared);
  const link = shareLinkOf({ shareType, shareResult, currentLang });
  const field = useRef<InputRef>(null);
  const [copied, setCopied] = useState(false);

  useEffect(() => {
    if (!open || !link) return;
    const frame = requestAnimationFrame(() => field.current?.focus({ cursor: 'all' }));
    return () => cancelAnimationFrame(frame);
  }, [open, link]);

  const close = () => {
    dispatch(sharedActions.clearShareResult());
    onClose();
  };

  const copyLink = () => {
    if (!link) return;
    if (copy(link, { format: 'text/plain' })) {
      setCopied(true);
      setTimeout(() => setCopied(false), COPIED_FOR_MS);
      void message.success(t('share.link.copied'));
      close();
    } else {
      void message.error(t('share.link.copyFailed'));
    }
  };

  return (
    <Modal
      open={open}
      title={t('share.link.title')}
      width={335}
      centered
      footer={null}
      destroyOnClose
      onCancel={close}
    >
      {shareLoading && (
        <div className="tsr-share-generating">
          <Spin size="small" /> {t('share.link.generating')}
        </div>
      )}
      <Input
        ref={field}
        readOnly
        value={link ?? ''}
        placeholder={shareLoading ? t('share.link.generating') : t('share.link.noLink')}
        aria-label={t('share.link.title')}
      />
      <Button type="primary" block disabled={!link} loading={shareLoading} onClick={copyLink} style={{ marginTop: 12 }}>
        {copied ? t('share.link.copied') : t('share.link.copy')}
      </Button>
    </Modal>
  );
}
