export const aiChat = {
  loginTip: 'Sign in to Chat with Your Own Library',
  hello: 'Ask anything based on your own library.',
  placeholder: 'Type your question...',
  send: 'Send',
  stop: 'Stop answering',
  sessionActions: 'Session actions',
};
