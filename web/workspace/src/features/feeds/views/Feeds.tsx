// Placeholder until its screen lands.
export function Feeds() {
  return <div data-screen="Feeds">{'Feeds'}</div>;
}
