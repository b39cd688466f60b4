export const notFound = {
  description: 'Oops, something went wrong',
  back: 'Go Back to Prev Page',
};
