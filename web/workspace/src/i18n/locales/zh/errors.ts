export const errors = {
  loadFailed: '加载失败',
};
