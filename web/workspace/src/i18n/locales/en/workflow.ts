export const workflow = {
  deepSearchWorkflow: 'Working Flow',
  totalPapers: 'Searched',
  completePapers: 'Verfied',
  totalJobs: 'Total Tasks',
  completeJobs: 'Completed Tasks',
  tokenCost: 'Tokens',
  understandProblem: 'Understanding Questions',
  decomposeProblem: 'Analysing Questions',
  validateConditions: 'Validating Criteria',
  searchValidate: 'Searching & Validating',
};
