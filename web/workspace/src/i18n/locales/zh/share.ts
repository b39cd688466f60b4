export const share = {
  tooltip: {
    searching: '正在搜索中，请在完成后分享。',
    unregisteredLogin: '请登录后分享。',
  },
};
