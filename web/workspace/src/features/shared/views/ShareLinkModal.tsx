// Stub until the share dialog lands.
export function ShareLinkModal(_props: { open: boolean; onCancel: () => void }) {
  return null;
}
