export const common = {
  confirm: 'Confirm',
  cancel: 'Cancel',
  english: 'English',
  chinese: '中文',
  language: 'Language',
  notification: {
    networkError403: 'You do not have permission to access this resource.',
    networkError429: 'You have reached your usage limit. Please try again later.',
  },
};
