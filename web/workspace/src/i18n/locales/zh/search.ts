export const search = {
  unnamedSearch: '未命名搜索',
  // Search entry, sharing and quick search
  titleNew: '你好{{nameSep}}。今天想读哪篇论文？',
  nameSep: '，{{name}}',
  pleaseLoginBeforeShare: '请先登录再分享',
  noValidSessionToShare: '无有效会话，无法分享',
  shareFailedRetryLater: '分享失败，请稍后重试',
  typeMessageQuick: '例如：机制可解释性',
  typeMessageDeep: '例如：帮我找一下关于非线性多智能体系统最优编队控制的论文...',
  categoryButtonPopup: {
    quickDesc: '快速搜索在学术网页索引中匹配关键词，立即列出结果。',
    deepDesc: '深度搜索由智能体规划、检索并按你的问题逐篇核验论文。'
  },
  change: '换一换',
  tryExamples: '试试这些示例',
  send: '搜索',
  searchBox: '搜索问题',
  moreShortcuts: '更多智能体',
  searchTool: {
    addToLibrary: '加入文献库',
    inLibrary: '已在文献库',
    like: '赞',
    dislike: '踩',
    cite: '引用',
    citedBy: '被引：{{count}}'
  },
  unLikeModal: {
    title: '不是你想要的结果？',
    content: '将此结果标记为没有帮助？'
  },
  citeModal: {
    title: '引用',
    loading: '加载中...',
    copy: '复制',
    copied: '已复制',
    empty: '暂无引用格式'
  },
};
