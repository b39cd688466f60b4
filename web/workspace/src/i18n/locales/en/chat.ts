export const chat = {
  unnamedSession: 'Unnamed Q&A',
  chatHistory: 'Recent',
  noChatHistory: 'No chat history',
  typeMessage: 'Type your message...',
  processWasForced: 'The current process was forced to stop due to an unexpected interruption. Please initiate your question again to obtain the complete response',
  taskNotResult: 'Currently, no information directly related to this question has been found. We suggest you can change your question and try again',
  verificationCompleted: 'Search Completed',
  verificationInProgress: 'Searching...',
  verificationInterrupted: 'Search interrupted',
  verificationInterruptedHint: 'The connection ended before the search finished. The results so far are shown; ask again to search anew.',
};
