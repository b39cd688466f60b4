// Placeholder until its screen lands.
export function PartnerSearchLandingPage() {
  return <div data-screen="PartnerSearchLandingPage">{'PartnerSearchLandingPage'}</div>;
}
