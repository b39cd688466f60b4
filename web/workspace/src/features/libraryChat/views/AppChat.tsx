// Placeholder until its screen lands.
export function AppChat() {
  return <div data-screen="AppChat">{'AppChat'}</div>;
}
