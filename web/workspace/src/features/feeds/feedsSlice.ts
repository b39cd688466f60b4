// Paper feeds: the source catalogue, the user's subscribed sources and research interests.
import { createAsyncThunk, createSlice, type PayloadAction } from '@reduxjs/toolkit';

import { feedsService } from '../../api/services';
import { failureOf, type FailureCode, type RejectFailure } from '../../lib/failure';

export interface FeedSource {
  id: number | string;
  name: string;
  channel: string;
}

export interface CategoryNode {
  name: string;
  children?: CategoryNode[];
  data?: FeedSource;
}

export interface FeedSubscription {
  source_id?: number | string | null;
  [key: string]: unknown;
}

export interface FeedsFilters {
  source?: Partial<FeedSource>;
}

export interface FeedsState {
  categoryTree: CategoryNode | null;
  loading: boolean;
  selectedSourceIds: Array<number | string>;
  interests: string[];
  subscriptions: FeedSubscription[];
  verifyInfo: unknown;
  sourceMap: FeedSource[] | null;
  filters: FeedsFilters;
}

/** The store as this slice's readers see it: the slice under its key. */
export interface WithFeeds {
  feeds: FeedsState;
}

const initialState: FeedsState = {
  categoryTree: null,
  loading: false,
  selectedSourceIds: [],
  interests: [],
  subscriptions: [],
  verifyInfo: null,
  sourceMap: null,
  filters: {},
};

// Every feeds call rejects with its failure code, and with the error's own message when it is an
// Error that carries one.
function feedsThunk<Result, Arg = void>(name: string, fallback: FailureCode, run: (arg: Arg) => Promise<Result>) {
  return createAsyncThunk<Result, Arg, RejectFailure>(`feeds/${name}`, async (arg, { rejectWithValue }) => {
    try {
      return await run(arg);
    } catch (error) {
      return rejectWithValue(failureOf(error, fallback));
    }
  });
}

export const fetchCategoryTree = feedsThunk('fetchCategoryTree', 'categoryTreeFailed', () =>
  feedsService.getCategoryTree() as Promise<CategoryNode | null>,
);

export const fetchSubscriptions = feedsThunk('fetchSubscriptions', 'subscriptionsFailed', () =>
  feedsService.getSubscriptions() as Promise<FeedSubscription[] | null>,
);

export const fetchInterests = feedsThunk('fetchInterests', 'interestsFailed', () =>
  feedsService.getInterests() as Promise<string[] | null>,
);

export const setSubscriptionAndUpdateCount = feedsThunk(
  'setSubscriptionAndUpdateCount',
  'setSubscriptionsFailed',
  async ({ source_ids }: { source_ids: Array<number | string> }) => ({
    subscriptionResult: await feedsService.setSubscription({ source_ids }),
  }),
);

export const setInterestsAndUpdateCount = feedsThunk(
  'setInterestsAndUpdateCount',
  'setInterestsFailed',
  async ({ interests }: { interests: string[] }) => ({
    interestsResult: await feedsService.setInterests({ interests }),
  }),
);

export const fetchFeedUserRss = feedsThunk('fetchFeedUserRss', 'userRssFailed', () =>
  feedsService.getFeedUserRss() as Promise<{ source_map?: FeedSource[] } | null>,
);

/** The distinct non-empty source ids of the subscription records, in first-seen order. */
export function subscribedSourceIds(subscriptions: FeedSubscription[]): Array<number | string> {
  const ids: Array<number | string> = [];
  for (const record of subscriptions) {
    const id = record?.source_id;
    if (id === undefined || id === null || id === '') continue;
    if (!ids.includes(id)) ids.push(id);
  }
  return ids;
}

export const feedsSlice = createSlice({
  name: 'feeds',
  initialState,
  reducers: {
    toggleSourceIds(state, action: PayloadAction<Array<number | string>>) {
      state.selectedSourceIds = action.payload;
    },
    setInterestsLocal(state, action: PayloadAction<string[]>) {
      state.interests = action.payload;
    },
    addFilters(state, action: PayloadAction<FeedsFilters>) {
      state.filters = { ...state.filters, ...action.payload };
    },
    resetVerifyInfo(state) {
      state.verifyInfo = null;
    },
  },
  extraReducers: (builder) => {
    for (const thunk of [
      fetchCategoryTree,
      fetchSubscriptions,
      fetchInterests,
      setSubscriptionAndUpdateCount,
      setInterestsAndUpdateCount,
    ]) {
      builder.addCase(thunk.pending, (state) => {
        state.loading = true;
      });
      builder.addCase(thunk.rejected, (state) => {
        state.loading = false;
      });
    }
    builder
      .addCase(fetchCategoryTree.fulfilled, (state, action) => {
        state.loading = false;
        state.categoryTree = action.payload ?? null;
      })
      .addCase(fetchSubscriptions.fulfilled, (state, action) => {
        state.loading = false;
        const records = Array.isArray(action.payload) ? action.payload : [];
        state.subscriptions = records;
        state.selectedSourceIds = subscribedSourceIds(records);
      })
      .addCase(fetchInterests.fulfilled, (state, action) => {
        state.loading = false;
        state.interests = Array.isArray(action.payload) ? action.payload : [];
      })
      .addCase(setSubscriptionAndUpdateCount.fulfilled, (state) => {
        state.loading = false;
      })
      .addCase(setInterestsAndUpdateCount.fulfilled, (state) => {
        state.loading = false;
      })
      .addCase(fetchFeedUserRss.fulfilled, (state, action) => {
        state.sourceMap = action.payload?.source_map ?? null;
      });
  },
});

export const feedsActions = feedsSlice.actions;
export const feedsReducer = feedsSlice.reducer;
