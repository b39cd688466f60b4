// Stub until the review dialogs land.
export interface GraphGeneratingModalProps {
  open: boolean;
  perfectCount: number;
  loading?: boolean;
  onConfirm: () => void;
  onCancel: () => void;
}

export function GraphGeneratingModal(_props: GraphGeneratingModalProps) {
  return null;
}
