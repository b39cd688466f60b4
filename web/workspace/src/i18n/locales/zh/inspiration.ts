export const inspiration = {
  title: 'Zerevuz Orore',
  detail: {
    overview: {
      deepseekAgentTitle: 'DeepSeek 智能体',
      inspirationTitle: '灵感发现'
    }
  }
};
