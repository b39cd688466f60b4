export const common = {
  confirm: '确认',
  cancel: '取消',
  english: 'English',
  chinese: '中文',
  language: '语言',
  notification: {
    networkError403: '您没有权限访问此资源。',
    networkError429: '您的使用额度已用完，请稍后再试。',
  },
};
