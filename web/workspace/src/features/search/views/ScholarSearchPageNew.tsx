// Placeholder until its screen lands.
export function ScholarSearchPageNew() {
  return <div data-screen="ScholarSearchPageNew">{'ScholarSearchPageNew'}</div>;
}
