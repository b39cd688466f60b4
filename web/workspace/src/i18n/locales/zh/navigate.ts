export const navigate = {
  scholarSearch: '学术搜索',
  feeds: '论文订阅',
  webApp: '工作空间',
};
