// Placeholder until its screen lands.
export function NewScholarSearch() {
  return <div data-screen="NewScholarSearch">{'NewScholarSearch'}</div>;
}
