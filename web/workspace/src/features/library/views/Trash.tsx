// Placeholder until its screen lands.
export function Trash() {
  return <div data-screen="Trash">{'Trash'}</div>;
}
