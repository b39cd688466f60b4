// Placeholder until the list is built.
export function LibraryChatSession() {
  return null;
}

export default LibraryChatSession;
