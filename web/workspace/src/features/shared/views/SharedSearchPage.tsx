// Placeholder until its screen lands.
export function SharedSearchPage() {
  return <div data-screen="SharedSearchPage">{'SharedSearchPage'}</div>;
}
