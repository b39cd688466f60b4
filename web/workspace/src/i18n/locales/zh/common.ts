export const common = {
  confirm: '确认',
  cancel: '取消',
  english: 'English',
  chinese: '中文',
  language: '语言',
  cite: '引用',
  unableToAutoMatchPaperInformation: '无法自动匹配文献信息。 ',
  tryQuickSearch: '请尝试 [快速搜索]。',
  expand: '展开',
  collapse: '收起',
  notification: {
    networkError403: '您没有权限访问此资源。',
    networkError429: '您的使用额度已用完，请稍后再试。',
  },
};
