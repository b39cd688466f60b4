// Placeholder until its screen lands.
export function GlobalEventHandler() {
  return null;
}
