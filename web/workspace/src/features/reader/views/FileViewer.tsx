// Placeholder until its screen lands.
export function FileViewer() {
  return <div data-screen="FileViewer">{'FileViewer'}</div>;
}
