export const quickRead = {
  noAbstract: '该文献的摘要内容尚未整理完毕。我们正在逐步收集和补充文献详情。',
};
