export const userMenu = {
  updater: {
    available: 'Version {{version}} is available',
  },
};
