export const price = {
  features: {
    quickSearch: '快速搜索',
    deepSearch: '深度搜索'
  }
};
