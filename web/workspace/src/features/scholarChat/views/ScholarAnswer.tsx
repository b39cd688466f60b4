// Placeholder until its screen lands.
export function ScholarAnswer() {
  return <div data-screen="ScholarAnswer">{'ScholarAnswer'}</div>;
}
