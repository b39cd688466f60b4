export const aiChat = {
  loginTip: 'Sign in to Chat with Your Own Library',
  noRagTip: 'I couldn\'t find a match in your library, so I\'m answering from my general memory. Please note: the accuracy may vary. Consider adding more papers for a better answer.',
  noLibraryPopupContent: 'Your library is empty, Can\'t answer just yet. Visit <LibraryLink>My Library</LibraryLink> page to upload papers or add them from your search results!',
  mistakeDesc: 'Lumaro can make mistakes, so double-check it',
  hello: 'Ask anything based on your own library.',
  placeholder: 'Type your question...',
  send: 'Send',
  stop: 'Stop answering',
  sessionActions: 'Session actions',
};
