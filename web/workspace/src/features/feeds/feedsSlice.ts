// Paper feeds: the source catalogue, the user's subscribed sources and research interests.
import { createAsyncThunk, createSlice, type PayloadAction } from '@reduxjs/toolkit';

import { feedsService } from '../../api/services';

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

// Every feeds call rejects with the error's own message, or the group's fixed text when what was
// thrown is not an Error.
function feedsThunk<Result, Arg = void>(name: string, fallback: string, run: (arg: Arg) => Promise<Result>) {
  return createAsyncThunk<Result, Arg, { rejectValue: string }>(`feeds/${name}`, async (arg, { rejectWithValue }) => {
    try {
      return await run(arg);
    } catch (error) {
      return rejectWithValue(error instanceof Error ? error.message : fallback);
    }
  });
}

export const fetchCategoryTree = feedsThunk('fetchCategoryTree', '获取分类树失败', () =>
  feedsService.getCategoryTree() as Promise<CategoryNode | null>,
);

export const fetchSubscriptions = feedsThunk('fetchSubscriptions', '获取订阅失败', () =>
  feedsService.getSubscriptions() as Promise<FeedSubscription[] | null>,
);

export const fetchInterests = feedsThunk('fetchInterests', '获取兴趣列表失败', () =>
  feedsService.getInterests() as Promise<string[] | null>,
);

export const setSubscriptionAndUpdateCount = feedsThunk(
  'setSubscriptionAndUpdateCount',
  '设置订阅并更新数量信息失败',
  async ({ source_ids }: { source_ids: Array<number | string> }) => ({
    subscriptionResult: await feedsService.setSubscription({ source_ids }),
  }),
);

export const setInterestsAndUpdateCount = feedsThunk(
  'setInterestsAndUpdateCount',
  '设置兴趣并更新数量信息失败',
  async ({ interests }: { interests: string[] }) => ({
    interestsResult: await feedsService.setInterests({ interests }),
  }),
);

export const fetchFeedUserRss = feedsThunk('fetchFeedUserRss', '获取用户RSS失败', () =>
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

export const feedsThunks = {
  fetchCategoryTree,
  fetchSubscriptions,
  fetchInterests,
  setSubscriptionAndUpdateCount,
  setInterestsAndUpdateCount,
  fetchFeedUserRss,
};
