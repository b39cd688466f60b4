export const survey = {
  loginTip: 'Sign in to start generating a survey based on search results',
};
