export const search = {
  unnamedSearch: '未命名搜索',
};
