// Questions answered from the user's library, as the library chat and the scholar pages send them:
// the request fields every question carries.

/** The request fields sent with every library question besides the text and the session. */
export const libraryQuestionMetadata = (teamId: string) => ({
  deep_search: false,
  intent: 'knowledge_qa',
  stream: true,
  search_scholar: false,
  slow_search: false,
  search_kb: true,
  search_web: false,
  team_id: teamId,
});
