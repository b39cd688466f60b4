export const chat = {
  unnamedSession: 'Unnamed Q&A',
  // Shell screens.
  chatHistory: 'Recent',
  noChatHistory: 'No chat history',
  // Verified paper rounds.
  verificationCompleted: 'Search Completed',
  verificationInProgress: 'Searching...',
};
