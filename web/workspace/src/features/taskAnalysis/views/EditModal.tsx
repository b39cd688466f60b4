// Edits or adds one query or criterion: at most 100 characters, checked by the panel's validator.
import { Input, Modal } from 'antd';
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { cutToLimit, MAX_ITEM_LENGTH } from '../taskModel';

export const MAX_TIP_MS = 2000;
const WARN_ABOVE = 90;

export interface EditModalProps {
  open: boolean;
  title: string;
  initialValue?: string;
  placeholder?: string;
  confirmText?: string;
  cancelText?: string;
  onOk: (text: string) => void;
  onCancel: () => void;
  onValidate?: (text: string) => string | null | undefined;
}

export function EditModal({ open, title, initialValue = '', placeholder, confirmText, cancelText, onOk, onCancel, onValidate }: EditModalProps) {
  const { t } = useTranslation();
  const [text, setText] = useState(initialValue);
  const [error, setError] = useState<string | null>(null);
  const [tip, setTip] = useState(false);
  const tipTimer = useRef<ReturnType<typeof setTimeout>>();

  useEffect(() => {
    if (!open) return;
    setText(initialValue);
    setError(null);
  }, [open, initialValue]);
  useEffect(() => () => clearTimeout(tipTimer.current), []);

  const change = (value: string) => {
    const { text: kept, cut } = cutToLimit(value);
    if (cut) {
      setTip(true);
      clearTimeout(tipTimer.current);
      tipTimer.current = setTimeout(() => setTip(false), MAX_TIP_MS);
    }
    setText(kept);
    setError(kept.trim() ? (onValidate?.(kept.trim()) ?? null) : null);
  };

  const confirm = () => {
    const trimmed = text.trim();
    if (!trimmed) return;
    const problem = onValidate?.(trimmed) ?? null;
    if (problem) {
      setError(problem);
      return;
    }
    onOk(trimmed);
  };

  const length = Array.from(text).length;
  return (
    <Modal
      open={open}
      title={title}
      okText={confirmText ?? t('workflow.ok')}
      cancelText={cancelText ?? t('workflow.cancel')}
      onOk={confirm}
      onCancel={onCancel}
      destroyOnClose
    >
      <Input.TextArea
        autoFocus
        rows={3}
        value={text}
        placeholder={placeholder}
        status={error ? 'error' : undefined}
        onChange={(event) => change(event.target.value)}
      />
      <div className="tsr-edit-modal__foot">
        <span className={`tsr-edit-modal__count${length > WARN_ABOVE ? ' tsr-edit-modal__count--warn' : ''}`}>
          {`${length}/${MAX_ITEM_LENGTH}`}
        </span>
        {tip && <span className="tsr-edit-modal__tip">{t('workflow.max100Tip')}</span>}
        {error && (
          <span className="tsr-edit-modal__error" role="alert">
            {error}
          </span>
        )}
      </div>
    </Modal>
  );
}
