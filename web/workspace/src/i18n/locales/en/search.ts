export const search = {
  unnamedSearch: 'Unnamed Search',
  // Shell screens.
  searchHistory: 'Recent',
  noSearches: 'No search history',
  searchInputTool: {
    issueReport: 'Issue Report',
  },
};
