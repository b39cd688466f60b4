export const workflow = {
  deepSearchWorkflow: '工作流程',
  totalPapers: '已检索',
  completePapers: '已验证',
  totalJobs: '任务总数',
  completeJobs: '已完成任务',
  tokenCost: 'Tokens',
  understandProblem: '理解问题',
  decomposeProblem: '分析问题',
  validateConditions: '验证条件',
  searchValidate: '检索与验证',
};
