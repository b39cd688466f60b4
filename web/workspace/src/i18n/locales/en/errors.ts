export const errors = {
  loadFailed: 'Failed to load',
  retry: 'Retry',
  pageCrashed: 'Something went wrong on this page.',
  reload: 'Reload',
};
