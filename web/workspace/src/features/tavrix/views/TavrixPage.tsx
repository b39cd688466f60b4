// Placeholder until its screen lands.
export function TavrixPage() {
  return <div data-screen="TavrixPage">{'TavrixPage'}</div>;
}
