// Placeholder until its screen lands.
export function ProjectsPage() {
  return <div data-screen="ProjectsPage">{'ProjectsPage'}</div>;
}
