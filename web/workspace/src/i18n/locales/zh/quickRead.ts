export const quickRead = {
  noAbstract: '该文献的摘要内容尚未整理完毕。我们正在逐步收集和补充文献详情。',
  summary: '摘要速览',
  abstract: '摘要',
  criteria: '标准评估',
  openPdf: '打开 PDF',
  openSource: '查看来源',
  references: '参考文献',
  citations: '引用文献',
  noReferences: '暂无参考文献',
  noCitations: '暂无引用文献',
  listFailed: '列表加载失败',
  citedBy: '被引 {{count}} 次',
};
