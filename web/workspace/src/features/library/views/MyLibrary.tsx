// Placeholder until its screen lands.
export function MyLibrary() {
  return <div data-screen="MyLibrary">{'MyLibrary'}</div>;
}
