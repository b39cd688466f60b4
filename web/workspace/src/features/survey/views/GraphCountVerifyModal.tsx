// Stub until the review dialogs land.
export interface GraphCountVerifyModalProps {
  open: boolean;
  loading?: boolean;
  onConfirm: () => void;
  onCancel: () => void;
}

export function GraphCountVerifyModal(_props: GraphCountVerifyModalProps) {
  return null;
}
