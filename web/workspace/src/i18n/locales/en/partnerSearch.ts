// Partner-university library search.
export const partnerSearch = {
  partnerSearchOnlyForPartnerOrg: 'This search is only available to members of the partner organisation.',
  title: 'Hi{{nameSep}}. Which book or paper do you want to read today?',
  subtitle:
    'Search open academic resources of the internet, the electronic resources the university library subscribes to,<br/>the library\'s holdings and special collections,<br/>and the university\'s dissertations.',
  placeholder: 'Search books, theses and collections of the university library',
  search: 'Search',
  examples: 'Try asking',
  tabs: {
    resources: 'Book',
    achievements: 'Thesis',
    humanitiesScienceData: 'Humanities Science Data',
    specialCollections: 'Special Collections',
  },
  requestFailed: 'Request failed, please try again',
  noData: 'No data',
  loadMore: 'Continue Searching More Literature',
  loadedCount: 'Loaded {{count}} results, scroll down to load more',
  loading: 'Loading...',
  cite: 'Cite',
  citeTitle: 'Cite Paper',
  citeLoading: 'Loading citation data...',
  citeInvalid: 'Invalid citation data format',
  citeFailed: 'Failed to load citation data',
  citeNone: 'No citation data available',
  copy: 'Copy citation',
  copied: 'Copy Successful',
};
