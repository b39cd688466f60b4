export const share = {
  tooltip: {
    searching: "Searching now. Please share after it's completed.",
    unregisteredLogin: 'Please login to share.',
  },
};
