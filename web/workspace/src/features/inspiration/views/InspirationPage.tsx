// Placeholder until its screen lands.
export function InspirationPage() {
  return <div data-screen="InspirationPage">{'InspirationPage'}</div>;
}
