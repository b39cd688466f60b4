// A small yes/no dialog of the task panel.
import { Modal } from 'antd';
import type { ReactNode } from 'react';

export interface ConfirmModalProps {
  open: boolean;
  title?: string;
  content?: ReactNode;
  confirmText?: string;
  cancelText?: string;
  onOk: () => void;
  onCancel: () => void;
}

export function ConfirmModal({
  open,
  title = 'Confirm',
  content = 'Are you sure?',
  confirmText = 'OK',
  cancelText = 'Cancel',
  onOk,
  onCancel,
}: ConfirmModalProps) {
  return (
    <Modal open={open} title={title} okText={confirmText} cancelText={cancelText} onOk={onOk} onCancel={onCancel} destroyOnClose>
      {content}
    </Modal>
  );
}
