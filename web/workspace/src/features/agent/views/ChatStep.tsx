// Placeholder until the agent step views land: the workflow panel beside the answer column.
export function ChatStep() {
  return null;
}
