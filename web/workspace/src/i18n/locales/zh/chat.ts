export const chat = {
  unnamedSession: '未命名问答',
};
