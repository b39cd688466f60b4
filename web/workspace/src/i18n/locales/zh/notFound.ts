export const notFound = {
  description: '糟糕，出错了',
  back: '返回上一页',
};
