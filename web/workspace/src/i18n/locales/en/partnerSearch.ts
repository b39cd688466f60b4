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
  // The example questions of the landing page, by category (in this order).
  exampleQuestions: {
    library: {
      name: 'Library & Special Collections',
      questions: [
        'Help me find books on ancient Chinese architecture history',
        'Rare editions of Tang dynasty poetry in the special collections',
        'Local chronicles of Jiangnan towns',
      ],
    },
    thesis: {
      name: 'University Theses',
      questions: [
        'Doctoral theses on urban heat islands',
        'Master theses on rural education policy',
        'Theses on the history of maritime trade',
      ],
    },
    cs: {
      name: 'Computer Science',
      questions: [
        'Books on compiler design for beginners',
        'Research on federated learning privacy',
        'Surveys of graph neural networks',
      ],
    },
    medicine: {
      name: 'Medicine',
      questions: [
        'Clinical studies on type 2 diabetes management',
        'Textbooks on traditional Chinese medicine pharmacology',
        'Research on antibiotic resistance',
      ],
    },
    biology: {
      name: 'Biology',
      questions: [
        'Books on plant genetics',
        'Studies of coral reef ecosystems',
        'Research on CRISPR gene editing',
      ],
    },
    chemistry: {
      name: 'Chemistry',
      questions: [
        'Monographs on organic synthesis',
        'Research on solid-state batteries',
        'Green chemistry teaching materials',
      ],
    },
    finance: {
      name: 'Finance',
      questions: [
        'Books on behavioural finance',
        'Research on central bank digital currencies',
        'Data on regional economic development',
      ],
    },
  },
};
