export const survey = {
  referModal: {
    quoteCount: '{{count}} quotes',
  },
  loginTip: 'Sign in to start generating a survey based on search results',
};
