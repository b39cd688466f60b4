export const errors = {
  loadFailed: 'Failed to load',
};
