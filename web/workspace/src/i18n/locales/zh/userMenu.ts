export const userMenu = {
  updater: {
    checking: '正在检查更新…',
    noUpdate: '当前已是最新版本。',
    available: '发现新版本 {{version}}',
    confirm: '是否立即下载并安装？安装完成后应用将自动重启。',
    installFailed: '安装更新失败：{{message}}',
    checkFailed: '检查更新失败：{{message}}',
  },
};
