// Placeholder until its screen lands.
export function TavrixDetailPage() {
  return <div data-screen="TavrixDetailPage">{'TavrixDetailPage'}</div>;
}
