export const userMenu = {
  updater: {
    checking: 'Checking for updates…',
    noUpdate: "You're already on the latest version.",
    available: 'Version {{version}} is available',
    confirm: 'Download and install it now? The app will restart when installation completes.',
    installFailed: 'Failed to install the update: {{message}}',
    checkFailed: 'Failed to check for updates: {{message}}',
  },
  // Shell screens: the user menu and the profile dialog.
  actions: {
    myAccount: 'My Account',
    signOut: 'Sign Out',
    checkForUpdates: 'Check for Updates',
  },
  profile: {
    feedback: 'Feedback',
    menuBaseInfo: 'Basic Information',
    menAccount: 'Account Settings',
    accountSettingsTitle: 'Delete Account',
    baseInfoTitle: 'My Profile',
    emailLable: 'Email',
    policyLable: 'Policy',
    deleteAccountDescription:
      'Please send an email to <0>{{email}}</0>. We will delete your account within 30 working days after receiving the email. If you still need to use {{productName}} after that, you will have to register a new account.',
  },
};
