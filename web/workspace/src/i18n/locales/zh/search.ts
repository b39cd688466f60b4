export const search = {
  unnamedSearch: '未命名搜索',
  // Shell screens.
  searchHistory: '搜索历史',
  noSearches: '暂无搜索记录',
  searchInputTool: {
    issueReport: '事件上报',
  },
};
