// Stand-in until the workflow panel lands.
export function ChatStep() {
  return null;
}
