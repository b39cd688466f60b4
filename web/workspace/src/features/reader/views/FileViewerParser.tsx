// Placeholder until its screen lands.
export function FileViewerParser() {
  return <div data-screen="FileViewerParser">{'FileViewerParser'}</div>;
}
