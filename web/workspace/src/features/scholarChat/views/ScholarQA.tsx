// Placeholder until its screen lands.
export function ScholarQA() {
  return <div data-screen="ScholarQA">{'ScholarQA'}</div>;
}
