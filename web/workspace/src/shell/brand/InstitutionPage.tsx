// Placeholder until its screen lands.
export function InstitutionPage() {
  return <div data-screen="InstitutionPage">{'InstitutionPage'}</div>;
}
