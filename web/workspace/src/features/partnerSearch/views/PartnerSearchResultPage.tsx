// Placeholder until its screen lands.
export function PartnerSearchResultPage() {
  return <div data-screen="PartnerSearchResultPage">{'PartnerSearchResultPage'}</div>;
}
