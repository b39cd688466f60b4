// 文献上传的文字。
export const upload = {
  title: '上传',
  onlyPdf: '{{name}} 不是 PDF 文件',
  added: '已添加 {{name}}',
  tooLarge: '{{name}} 超过 200 MB',
  notAdded: '{{name}} 未添加到文献库。',
  // 上传停在哪一步、没有完成什么。
  why: {
    prepare: '未能在文献库中为它创建条目。',
    read: '无法读取该文件。',
    credential: '服务器未接受这次上传。',
    send: '文件未能发送到服务器，请检查网络后重试。',
    record: '服务器未能保存该文件。',
    local: '无法从本机读取它的 PDF。',
  },
  retry: '重试',
  retryFile: '重试 {{name}}',
  close: '关闭上传面板',
};
