export const userMenu = {
  updater: {
    checking: 'Checking for updates…',
    noUpdate: "You're already on the latest version.",
    available: 'Version {{version}} is available',
    confirm: 'Download and install it now? The app will restart when installation completes.',
    installFailed: 'Failed to install the update: {{message}}',
    checkFailed: 'Failed to check for updates: {{message}}',
  },
};
