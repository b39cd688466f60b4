export const common = {
  confirm: 'Confirm',
  cancel: 'Cancel',
  english: 'English',
  chinese: '中文',
  language: 'Language',
  notification: {
    networkError403: 'You do not have permission to access this resource.',
  },
  // Search kinds
  quick: 'Quick',
  deep: 'Deep',
  quickMode: 'Quick Mode',
  deepMode: 'Deep Mode',
};
