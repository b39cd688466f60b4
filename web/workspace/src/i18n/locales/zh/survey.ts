export const survey = {
  loginTip: '登录，开启基于搜索结果的文献综述',
};
