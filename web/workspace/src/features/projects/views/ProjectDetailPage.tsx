// Placeholder until its screen lands.
export function ProjectDetailPage() {
  return <div data-screen="ProjectDetailPage">{'ProjectDetailPage'}</div>;
}
