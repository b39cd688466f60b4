export const survey = {
  referModal: {
    quoteCount: '{{count}} 个引用',
  },
  loginTip: '登录，开启基于搜索结果的文献综述',
};
