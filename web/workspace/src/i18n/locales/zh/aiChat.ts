export const aiChat = {
  loginTip: '登录，开启基于知识库的问答',
};
