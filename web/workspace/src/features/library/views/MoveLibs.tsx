// Placeholder until its screen lands.
export function MoveLibs() {
  return null;
}
