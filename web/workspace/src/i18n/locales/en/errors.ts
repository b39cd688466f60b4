export const errors = {
  loadFailed: 'Failed to load',
  retry: 'Retry',
  pageCrashed: 'Something went wrong on this page.',
  reload: 'Reload',
  signInNotCompleted: 'Sign-in did not complete. Please sign in again.',
  // Between a failure's text and the service's own sentence about it.
  detailSeparator: ': ',
};
