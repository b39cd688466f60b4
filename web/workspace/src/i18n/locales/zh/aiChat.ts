export const aiChat = {
  loginTip: '登录，开启基于知识库的问答',
  hello: '开始向你的知识库提问吧。',
  placeholder: '输入你的问题...',
  send: '发送',
  stop: '停止回答',
  sessionActions: '会话操作',
};
