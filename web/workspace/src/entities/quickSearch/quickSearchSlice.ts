// Quick search: answers per session, the chosen search kind, the result layout, the selected
// results and the entry screens' example lists.
import { createAsyncThunk, createSlice, type PayloadAction } from '@reduxjs/toolkit';

import { quickSearchService, searchService } from '../../api/services';
import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import { sessionSelectors, type SessionReads } from '../session';

export const VOTE_VALUES = { LIKE: 1, NEUTRAL: 0, DISLIKE: -1 } as const;
export const LIBRARY_VALUES = { IN: 1 } as const;

export interface QuickResult {
  result_id?: string;
  title?: string;
  link?: string;
  snippet?: string;
  publication_info?: { summary?: string };
  inline_links?: { cited_by?: { total?: number } };
  resources?: Array<{ file_format?: string; link?: string }>;
  jcr?: { jcr?: { if_quartile?: string; if?: string | number }; ccf?: { recommended_type?: string } };
  tsr_metadata?: { vote?: number; in_library?: number };
  [member: string]: unknown;
}

export interface RelatedSearch {
  link?: string;
  [member: string]: unknown;
}

export interface QuickPage {
  page: number;
  page_size: number;
}

export interface QuickSession {
  relatedSearches: RelatedSearch[];
  organicResults: QuickResult[];
  page: QuickPage;
}

export interface QuickAnswer {
  organic_results?: QuickResult[];
  related_searches?: RelatedSearch[];
  page?: QuickPage;
}

export interface QuickSearchState {
  searchSession: Record<string, QuickSession> | null;
  searchCategory: string | null;
  searchLayout: string;
  selectedSearchResults: unknown[];
  onboardingList: unknown[];
  quickExamplesList: unknown[];
}

/** The store as this slice's readers see it: the slice under its key. */
export interface WithQuickSearch {
  quickSearch: QuickSearchState;
}

export const createQuickSearchInitialState = (): QuickSearchState => ({
  searchSession: null,
  searchCategory: StorageTTL.get<string>(STORAGE_KEYS.SEARCH_CATEGORY),
  searchLayout: StorageTTL.get<string>(STORAGE_KEYS.SEARCH_LAYOUT) ?? 'list',
  selectedSearchResults: [],
  onboardingList: [],
  quickExamplesList: [],
});

export const DEFAULT_QUICK_PAGE: QuickPage = { page: 1, page_size: 20 };

/** Keeps the first of each key; entries without a key are always kept. */
function dedupeBy<T>(items: T[], keyOf: (item: T) => unknown): T[] {
  const seen = new Set<unknown>();
  return items.filter((item) => {
    const key = keyOf(item);
    if (key === undefined || key === null || key === '') return true;
    if (seen.has(key)) return false;
    seen.add(key);
    return true;
  });
}

export const dedupeByResultIdPreserveType = (items: QuickResult[]) => dedupeBy(items, (item) => item?.result_id);
export const dedupeByLinkPreserveType = (items: RelatedSearch[]) => dedupeBy(items, (item) => item?.link);

/** A page of results appended to the session's, repeats dropped. */
export function applyQuickSearchFulfilled(
  state: QuickSearchState,
  request: { session_id?: string },
  answer: QuickAnswer | null | undefined,
): void {
  const sessionId = request?.session_id;
  if (!sessionId) return;
  state.searchSession ??= {};
  const stored = state.searchSession[sessionId];
  state.searchSession[sessionId] = {
    organicResults: dedupeByResultIdPreserveType([...(stored?.organicResults ?? []), ...(answer?.organic_results ?? [])]),
    relatedSearches: dedupeByLinkPreserveType([...(stored?.relatedSearches ?? []), ...(answer?.related_searches ?? [])]),
    page: answer?.page ?? { ...DEFAULT_QUICK_PAGE },
  };
}

export interface QuickSearchRequest {
  session_id: string;
  query: string;
  page: number;
  page_size: number;
}

export const search = createAsyncThunk<QuickAnswer, QuickSearchRequest, { rejectValue: string }>(
  'quickSearch/search',
  async ({ session_id, query, page, page_size }, { rejectWithValue }) => {
    try {
      return (await quickSearchService.quickSearch({ session_id, query, page, page_size })) as QuickAnswer;
    } catch (error) {
      return rejectWithValue(error instanceof Error ? error.message : String(error));
    }
  },
);

export interface QuickVote {
  attr: 'vote' | 'in_library';
  serp_id: string;
  session_id: string;
  vote: number;
}

export const vote = createAsyncThunk<unknown, QuickVote, { rejectValue: string }>(
  'quickSearch/vote',
  async (record, { rejectWithValue }) => {
    try {
      return await quickSearchService.vote({ ...record });
    } catch (error) {
      return rejectWithValue(error instanceof Error ? error.message : String(error));
    }
  },
);

export const fetchOnboardingList = createAsyncThunk('quickSearch/fetchOnboardingList', async () =>
  searchService.fetchOnboardingList(),
);

export const fetchQuickExamplesList = createAsyncThunk('quickSearch/fetchQuickExamplesList', async () =>
  searchService.fetchQuickExamplesList(),
);

interface MarkPayload {
  session_id: string;
  serp_id: string;
  vote: number;
  attr?: string;
}

function mark(state: QuickSearchState, payload: MarkPayload, field: 'vote' | 'in_library'): void {
  const results = state.searchSession?.[payload.session_id]?.organicResults;
  const result = results?.find((item) => item.result_id === payload.serp_id);
  if (result) result.tsr_metadata = { ...(result.tsr_metadata ?? {}), [field]: payload.vote };
}

export const quickSearchSlice = createSlice({
  name: 'quickSearch',
  initialState: createQuickSearchInitialState,
  reducers: {
    /** Stored as the chosen search kind (app/store/persistence.ts). */
    setSearchCategory(state, action: PayloadAction<string>) {
      state.searchCategory = action.payload;
    },
    /** "table" or else "list"; stored as the chosen layout (app/store/persistence.ts). */
    setSearchLayout: {
      reducer(state, action: PayloadAction<'table' | 'list'>) {
        state.searchLayout = action.payload;
      },
      prepare: (layout: string) => ({ payload: layout === 'table' ? ('table' as const) : ('list' as const) }),
    },
    setSelectedSearchResults(state, action: PayloadAction<unknown[]>) {
      state.selectedSearchResults = action.payload;
    },
    setVoted(state, action: PayloadAction<MarkPayload>) {
      mark(state, action.payload, 'vote');
    },
    setQuickMoveLibs(state, action: PayloadAction<MarkPayload>) {
      mark(state, action.payload, 'in_library');
    },
  },
  extraReducers: (builder) => {
    builder
      .addCase(search.fulfilled, (state, action) => applyQuickSearchFulfilled(state, action.meta.arg, action.payload))
      .addCase(fetchOnboardingList.fulfilled, (state, action) => {
        state.onboardingList = Array.isArray(action.payload) ? action.payload : [];
      })
      .addCase(fetchQuickExamplesList.fulfilled, (state, action) => {
        state.quickExamplesList = Array.isArray(action.payload) ? action.payload : [];
      });
  },
});

/** What the selectors read: the quick-search sessions and which of them is open. */
type QuickSearchReads = WithQuickSearch & SessionReads;

const entryOf = (state: QuickSearchReads): QuickSession | undefined => {
  const id = sessionSelectors.currentSessionId(state);
  return id === null ? undefined : state.quickSearch.searchSession?.[id];
};

export const quickSearchSelectors = {
  organicResults: (state: QuickSearchReads) => entryOf(state)?.organicResults ?? null,
  pagination: (state: QuickSearchReads) => entryOf(state)?.page ?? DEFAULT_QUICK_PAGE,
  onboardingList: (state: QuickSearchReads) => state.quickSearch.onboardingList,
  quickExamplesList: (state: QuickSearchReads) => state.quickSearch.quickExamplesList,
};

export const quickSearchActions = quickSearchSlice.actions;
export const quickSearchReducer = quickSearchSlice.reducer;
