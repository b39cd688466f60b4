export const collection = {
  signInToCreateYourOwnLibrary: '请先登录以创建分类',
  trash: '回收站',
};
