// The chat event tree: the rounds of a session built from its stream records, with their slice and selectors.
// The only module that code outside this folder imports.
export { chatSelectors, jobCountsOf, selectSearchVerificationRounds } from './chatSelectors';
export {
  NEW_SESSION_PLACEHOLDER_ID,
  chatActions,
  chatReducer,
  chatThunks,
  deepMoveLibs,
  fetchChatHistory,
  fetchShareHistory,
  issueReport,
  messageVote,
  quickMoveLibs,
  recordFromHistoryItem,
  shouldShowStopButton,
  taskStatusOf,
} from './chatSlice';
export type {
  HistoryItem,
  SearchFilters,
  SearchRound,
  SearchStreamEvent,
  SortKey,
} from './chatSlice';
export {
  checkIsAppChat,
  checkIsScholarQA,
  getFlatErrorAndVerification,
  isTerminatingEvent,
  processHistoryMessages,
} from './events';
export {
  TaskStatus,
  findRoundHasEndByRunId,
  generateRoundId,
  getFlatChildren,
  getFlatOnlyVerification,
  hasAgentEnd,
  insertIntoCurrentRound,
  isHumanRound,
  isRootStart,
  isRoundInterrupted,
  isStreamRound,
  openRound,
  parseStreamRecord,
  usageOf,
  walkPreOrder,
} from './eventTree';
export type { ChatSessionState, EventNode, FlatTreeNode, TaskStatusValue } from './eventTree';
export {
  getAllVerificationContent,
  getAllVerificationContents,
  isVerification,
  list2Tree,
  tree2List,
} from './tree';
export type { StepNode, TreeNode, VerificationContent } from './tree';
