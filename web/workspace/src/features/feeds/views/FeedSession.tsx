// Placeholder until the list is built.
export function FeedSession() {
  return null;
}

export default FeedSession;
