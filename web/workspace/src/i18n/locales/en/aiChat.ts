export const aiChat = {
  loginTip: 'Sign in to Chat with Your Own Library',
};
