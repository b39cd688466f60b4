export const chat = {
  unnamedSession: '未命名问答',
  // Shell screens.
  chatHistory: '问答历史',
  noChatHistory: '暂无问答记录',
  // Verified paper rounds.
  verificationCompleted: '搜索完成',
  verificationInProgress: '搜索中...',
};
