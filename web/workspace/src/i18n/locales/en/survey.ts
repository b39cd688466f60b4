export const survey = {
  referModal: {
    quoteCount: '{{count}} quotes',
  },
  loginTip: 'Sign in to start generating a survey based on search results',
  // Launching a review from a search session.
  searchingTitle: 'Searching for Papers...',
  searchingContent:
    'We are currently searching for relevant papers. Please wait a moment while we gather enough information to generate your survey.',
  confirmLabel: 'Confirm',
  noSearchResultTitle: 'No Relevant Papers Found',
  noSearchResultContent:
    'No papers matching your topic were found, so a survey cannot be generated. We recommend refining your keywords.',
};
