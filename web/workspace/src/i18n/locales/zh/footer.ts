export const footer = {
  description: '你的AI学术搜索引擎 | 告别论文苦读，高效获取灵感',
  copyright: '© 2026 Tessarka 保留所有权利。',
  privacyPolicy: '隐私政策',
  termsOfService: '服务条款',
  faq: '常见问题',
  features: {
    title: '功能',
    scholarSearch: '搜索',
    aiFeeds: '论文订阅',
    library: '知识库',
  },
  contact: {
    title: '联系我们',
  },
};
