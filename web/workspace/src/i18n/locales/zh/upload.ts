// 文献上传的文字。
export const upload = {
  title: '上传',
  onlyPdf: '{{name}} 不是 PDF 文件',
  tooLarge: '{{name}} 超过 200 MB',
  failed: '上传失败',
};
