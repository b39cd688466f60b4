// Placeholder until its screen lands.
export function GlobalUploadIndicator() {
  return null;
}
