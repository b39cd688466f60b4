export const price = {
  features: {
    quickSearch: 'Quick Search',
    deepSearch: 'Deep Search'
  }
};
