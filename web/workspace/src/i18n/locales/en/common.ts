export const common = {
  confirm: 'Confirm',
  cancel: 'Cancel',
  english: 'English',
  chinese: '中文',
  language: 'Language',
  cite: 'Cite',
  unableToAutoMatchPaperInformation: 'Unable to auto-match paper information. ',
  tryQuickSearch: 'Please try [Quick Search].',
  expand: 'Expand',
  collapse: 'Collapse',
  notification: {
    networkError403: 'You do not have permission to access this resource.',
    networkError429: 'You have reached your usage limit. Please try again later.',
  },
};
