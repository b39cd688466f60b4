// Placeholder until its screen lands.
export function IdeaDiscovery() {
  return <div data-screen="IdeaDiscovery">{'IdeaDiscovery'}</div>;
}
