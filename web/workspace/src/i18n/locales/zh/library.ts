export const library = {
  addToLibrary: '加入到知识库',
};
