export const common = {
  confirm: '确认',
  cancel: '取消',
  english: 'English',
  chinese: '中文',
  language: '语言',
  notification: {
    networkError403: '您没有权限访问此资源。',
  },
  // Search kinds
  quick: '快速',
  deep: '深度',
  quickMode: '快速模式',
  deepMode: '深度模式',
};
