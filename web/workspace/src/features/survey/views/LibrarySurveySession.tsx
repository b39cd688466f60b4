// Placeholder until the list is built.
export function LibrarySurveySession() {
  return null;
}

export default LibrarySurveySession;
