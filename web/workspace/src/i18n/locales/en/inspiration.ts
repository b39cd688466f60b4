export const inspiration = {
  title: 'Zerevuz Orore',
  detail: {
    overview: {
      deepseekAgentTitle: 'DeepSeek Agent',
      inspirationTitle: 'Inspiration Discovery'
    }
  }
};
