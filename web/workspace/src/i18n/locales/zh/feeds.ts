export const feeds = {
  loading: '加载中...',
  noMoreData: '没有更多数据了'
};
