// Least stand-in until the share dialog lands: nothing is shown.
export interface ShareLinkModalProps {
  currentLang?: string;
  open: boolean;
  onClose: () => void;
}

export function ShareLinkModal(_props: ShareLinkModalProps) {
  return null;
}

export default ShareLinkModal;
