// The chat event tree: the rounds of a session built from its stream records, with their slice and selectors.
// The only module that code outside this folder imports.
export { chatSelectors, jobCountsOf, selectSearchVerificationRounds } from './chatSelectors';
export {
  NEW_SESSION_PLACEHOLDER_ID,
  chatActions,
  chatReducer,
  deepMoveLibs,
  fetchChatHistory,
  fetchShareHistory,
  issueReport,
  messageVote,
  quickMoveLibs,
  shouldShowStopButton,
  taskStatusOf,
} from './chatSlice';
export { loadSearchHistory, selectHistoryLoad } from './searchHistory';
export type {
  HistoryLoad,
  SearchFilters,
  SearchRound,
  SearchStreamEvent,
  SortKey,
} from './chatSlice';
export { appendingTree, createRoundsSlice, recordFromHistoryItem, searchTree, settle } from './roundsSlice';
export type { HistoryItem } from './roundsSlice';
export {
  collectTaskContents,
  emptyTaskSession,
  extractRoundId,
  metaEntries,
  placeTaskMessage,
  taskDataOf,
  taskTree,
} from './taskTree';
export type { TaskData, TaskMessage, TaskRules, TaskSession } from './taskTree';
export { currentAppendingRound } from './appendingTree';
export type { AppendingNode, AppendingRound, AppendingSession } from './appendingTree';
export { libraryQuestionMetadata } from './questions';
export {
  getFlatErrorAndVerification,
  isTerminatingEvent,
  processHistoryMessages,
} from './events';
export {
  applyStreamNotice,
  pendingRunsActions,
  pendingRunsNow,
  pendingRunsReducer,
  selectIsSessionRunning,
  selectPendingRunId,
  selectPendingRuns,
} from './pendingRuns';
export type { PendingRuns, PendingRunsState } from './pendingRuns';
export type { WithChat } from './chatSlice';
export type { ChatReads } from './chatSelectors';
export type { WithPendingRuns } from './pendingRuns';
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
export {
  countPerfect,
  filterCountsOf,
  getVerifierInfo1,
  hasErrorOrVerifierAgentEnd,
  hasErrorVerifierAgent,
  institutionsOf,
  levelText,
  paperOf,
  passesVerifierFilter,
  shortAuthors,
  shownVerifications,
  verifiedCountsOf,
  sortVerifierContents1,
  yearText,
} from './verifiedPapers';
