// Placeholder until its screen lands.
export function H5FileMetadata() {
  return <div data-screen="H5FileMetadata" />;
}
