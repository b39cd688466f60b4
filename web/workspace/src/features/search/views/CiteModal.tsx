// Placeholder until the citation dialog lands.
export interface CiteModalProps {
  open?: boolean;
  onCancel?: () => void;
  cites?: unknown;
  paperId?: unknown;
  source?: unknown;
  title?: unknown;
  zIndex?: number;
}

export function CiteModal({ open }: CiteModalProps) {
  return open ? <div data-screen="CiteModal" /> : null;
}
