export const userMenu = {
  updater: {
    available: '发现新版本 {{version}}',
  },
};
