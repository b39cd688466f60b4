export const search = {
  registeredLoginTitle: 'Sign in to continue searching',
  registeredLoginContent: 'This search is available for registered personal accounts. Please sign in or register to continue.',
  unnamedSearch: 'Unnamed Search',
  // Shell screens.
  searchHistory: 'Recent',
  noSearches: 'No search history',
  searchInputTool: {
    issueReport: 'Issue Report',
  },
};
