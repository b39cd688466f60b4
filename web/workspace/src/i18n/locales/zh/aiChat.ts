export const aiChat = {
  loginTip: '登录，开启基于知识库的问答',
  noRagTip: '在您的文献库中没有找到匹配内容，因此我将根据通用知识作答。请注意：准确性可能有所不同。建议添加更多论文以获得更好的回答。',
  noLibraryPopupContent: '您的文献库为空，暂时无法回答。请前往<LibraryLink>我的文献库</LibraryLink>页面上传论文，或从搜索结果中添加！',
  mistakeDesc: 'Lumaro 可能会出错，请注意核实',
  hello: '开始向你的知识库提问吧。',
  placeholder: '输入你的问题...',
  send: '发送',
  stop: '停止回答',
  sessionActions: '会话操作',
};
