// PDF 阅读器的文字。
export const reader = {
  back: '返回',
  pageOf: '第 {{page}} 页，共 {{count}} 页',
  zoomIn: '放大',
  zoomOut: '缩小',
  noFile: '该文献没有可阅读的 PDF',
  loadFailed: '无法加载该文献',
  pdfFailed: '无法打开该 PDF',
  loading: '正在加载 PDF',
  retry: '重试',
  reason: {
    missing: '找不到该文件。',
    status: '文件服务器返回了状态码 {{status}}。',
    invalid: '该文件已损坏或不是 PDF。',
    password: '该 PDF 受密码保护。',
    network: '无法下载该文件，请检查网络后重试。',
    other: 'PDF 引擎出错。',
  },
};
