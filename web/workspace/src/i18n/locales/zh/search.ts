export const search = {
  registeredLoginTitle: '登录后继续搜索',
  registeredLoginContent: '该搜索功能仅对已注册的个人账号开放。请先登录或注册后继续。',
  unnamedSearch: '未命名搜索',
  // Shell screens.
  searchHistory: '搜索历史',
  noSearches: '暂无搜索记录',
  searchInputTool: {
    issueReport: '事件上报',
  },
};
