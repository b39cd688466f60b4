// Placeholder until its screen lands.
export function SearchSessionPage() {
  return <div data-screen="SearchSessionPage">{'SearchSessionPage'}</div>;
}
