export const chat = {
  unnamedSession: '未命名问答',
  // Shell screens.
  chatHistory: '问答历史',
  noChatHistory: '暂无问答记录',
};
