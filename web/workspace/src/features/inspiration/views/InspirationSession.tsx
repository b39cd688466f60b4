// Placeholder until the list is built.
export function InspirationSession() {
  return null;
}

export default InspirationSession;
