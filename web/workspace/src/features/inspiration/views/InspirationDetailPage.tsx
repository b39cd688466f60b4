// Placeholder until its screen lands.
export function InspirationDetailPage() {
  return <div data-screen="InspirationDetailPage">{'InspirationDetailPage'}</div>;
}
