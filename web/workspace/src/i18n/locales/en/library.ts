export const library = {
  addToLibrary: 'Add to Library',
};
