export const chat = {
  unnamedSession: '未命名问答',
  chatHistory: '问答历史',
  noChatHistory: '暂无问答记录',
  typeMessage: '输入您的消息...',
  processWasForced: '当前流程因意外中断被强制停止，请重新发起提问以获取完整回答',
  taskNotResult: '目前未找到与该问题直接相关的信息，建议您更换问题后重试',
  verificationCompleted: '搜索完成',
  verificationInProgress: '搜索中...',
  verificationInterrupted: '搜索已中断',
  verificationInterruptedHint: '搜索完成前连接已断开。以下为已收到的结果，可重新提问再次搜索。',
};
