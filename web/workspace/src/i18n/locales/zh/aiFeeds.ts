export const aiFeeds = {
  searchPlaceholder: '例如：帮我找一下关于非线性多智能体系统最优编队控制的论文...',
  etc: '例如：'
};
