// Placeholder until the list is built.
export function ProjectSession() {
  return null;
}

export default ProjectSession;
