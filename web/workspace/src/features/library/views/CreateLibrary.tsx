// Placeholder until its screen lands.
export function CreateLibrary() {
  return null;
}
