export const errors = {
  loadFailed: '加载失败',
  retry: '重试',
  pageCrashed: '此页面出错了。',
  reload: '重新加载',
  signInNotCompleted: '登录未完成，请重新登录。',
  detailSeparator: '：',
};
