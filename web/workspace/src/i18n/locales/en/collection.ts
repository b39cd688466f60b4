export const collection = {
  signInToCreateYourOwnLibrary: 'Sign in to Create Your Own Library.',
  trash: 'Trash',
};
