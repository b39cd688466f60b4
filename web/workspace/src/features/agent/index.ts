// What other screens use of the agent feature: the only module they import from it.
export { buildStepList, criterionText, stepBarHeadline } from './agentTree';
export type { StepStatus } from './agentTree';
export { currentChildrenOf, useCurrentRound, useIsLibraryChat } from './hooks/useAgentRounds';
export { extractJsonFromMarkdown } from './stepContent';
export { Agent } from './views/Agent';
export { ChatMain } from './views/ChatMain';
