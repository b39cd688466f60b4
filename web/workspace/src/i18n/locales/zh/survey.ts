export const survey = {
  referModal: {
    quoteCount: '{{count}} 个引用',
  },
  loginTip: '登录，开启基于搜索结果的文献综述',
  // Launching a review from a search session.
  searchingTitle: '正在检索文献...',
  searchingContent: '正在深度搜索相关论文，目前尚未获取到足够信息生成综述，请稍后。',
  confirmLabel: '确定',
  noSearchResultTitle: '未能检索到相关文献',
  noSearchResultContent: '未发现与该主题匹配的论文，暂时无法生成综述。建议调整关键词后重试。',
};
