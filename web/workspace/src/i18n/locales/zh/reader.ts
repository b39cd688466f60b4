// PDF 阅读器的文字。
export const reader = {
  back: '返回',
  pageOf: '第 {{page}} 页，共 {{count}} 页',
  zoomIn: '放大',
  zoomOut: '缩小',
  noFile: '该文献没有可阅读的 PDF',
  loadFailed: '无法加载该文献',
  pdfFailed: '无法打开该 PDF',
};
