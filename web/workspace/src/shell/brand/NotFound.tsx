// Placeholder until its screen lands.
export function NotFoundPage() {
  return <div data-screen="NotFoundPage">{'NotFoundPage'}</div>;
}
