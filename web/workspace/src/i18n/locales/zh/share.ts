export const share = {
  tooltip: {
    searching: '正在搜索中，请在完成后分享。',
    unregisteredLogin: '请登录后分享。',
  },
  link: {
    title: '分享链接',
    generating: '生成中...',
    noLink: '暂无分享链接',
    copy: '复制',
    copied: '已复制',
    copyFailed: '复制失败，请手动复制',
  },
  page: {
    placeholder: '输入您的消息...',
    send: '发送',
  },
};
