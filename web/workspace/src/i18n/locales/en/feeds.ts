export const feeds = {
  loading: 'Loading...',
  noMoreData: 'No more data'
};
