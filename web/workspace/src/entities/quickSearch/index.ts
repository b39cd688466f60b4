// The quick search's state: its results, the chosen search category, the examples and onboarding lists.
// The only module that code outside this folder imports.
export {
  LIBRARY_VALUES,
  VOTE_VALUES,
  applyQuickSearchFulfilled,
  createQuickSearchInitialState,
  fetchOnboardingList,
  fetchQuickExamplesList,
  quickSearchActions,
  quickSearchReducer,
  quickSearchSelectors,
  search,
  vote,
} from './quickSearchSlice';
export { lastSearchActions } from './lastSearch';
export type { QuickResult, QuickSearchRequest } from './quickSearchSlice';
export type { WithQuickSearch } from './quickSearchSlice';
