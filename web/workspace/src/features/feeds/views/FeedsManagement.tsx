// Placeholder until its screen lands.
export function FeedsManagement() {
  return <div data-screen="FeedsManagement">{'FeedsManagement'}</div>;
}
