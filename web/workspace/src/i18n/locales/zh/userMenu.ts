export const userMenu = {
  updater: {
    checking: '正在检查更新…',
    noUpdate: '当前已是最新版本。',
    available: '发现新版本 {{version}}',
    confirm: '是否立即下载并安装？安装完成后应用将自动重启。',
    installFailed: '安装更新失败：{{message}}',
    checkFailed: '检查更新失败：{{message}}',
  },
  // Shell screens: the user menu and the profile dialog.
  actions: {
    myAccount: '我的账号',
    signOut: '退出登录',
    checkForUpdates: '检查更新',
  },
  profile: {
    feedback: '反馈',
    menuBaseInfo: '基础信息',
    menAccount: '账户管理',
    accountSettingsTitle: '删除账户',
    baseInfoTitle: '个人中心',
    emailLable: '邮箱',
    policyLable: '相关政策',
    deleteAccountDescription:
      '请发送邮件至 <0>{{email}}</0>，我们会在收到邮件后的30个工作日内删除您的账号。若此后您仍需使用{{productName}}，请重新注册账户。',
  },
};
