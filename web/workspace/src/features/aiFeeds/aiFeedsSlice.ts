// Recommended-paper preferences: the paper sources by subject, the user's settings, preset tags.
import { createAsyncThunk, createSlice } from '@reduxjs/toolkit';

import { aifeedsService } from '../../api/services';
import { FIXED_SOURCES_MAP, getRandomGradientColor } from '../../utils/enums';

export interface SourceEntry {
  name: string;
  color: string;
  config: { bgColor?: string; textColor?: string };
  subjects?: string[];
  [key: string]: unknown;
}

interface SourceItem {
  name: string;
  children?: Array<Record<string, unknown>>;
}

interface SourceListAnswer {
  source_items?: SourceItem[];
  available_subjects?: string[];
}

export interface AiFeedsState {
  originalSourceList: SourceEntry[];
  sourceList: Record<string, SourceEntry[]>;
  allSubjects: string[];
  userConfig: unknown;
  isUserConfigLoaded: boolean;
  currentSort: string;
  presetTags: unknown[];
  isPresetTagsLoaded: boolean;
}

/** The store as this slice's readers see it: the slice under its key. */
export interface WithAiFeeds {
  aiFeeds: AiFeedsState;
}

const initialState: AiFeedsState = {
  originalSourceList: [],
  sourceList: {},
  allSubjects: [],
  userConfig: null,
  isUserConfigLoaded: false,
  currentSort: 'trends',
  presetTags: [],
  isPresetTagsLoaded: false,
};

export const fetchSourceList = createAsyncThunk('aiFeeds/fetchSourceList', async () => {
  return ((await aifeedsService.sourceList()) ?? {}) as SourceListAnswer;
});

export const fetchUserConfig = createAsyncThunk('aiFeeds/fetchUserConfig', () => aifeedsService.getUserConfig());

export const fetchPresetTags = createAsyncThunk('aiFeeds/fetchPresetTags', async () => {
  return ((await aifeedsService.getPresetTags()) ?? {}) as { tags?: unknown[] };
});

function brandColours(name: string): SourceEntry['config'] {
  const key = Object.keys(FIXED_SOURCES_MAP).find((candidate) => candidate.toLowerCase() === name.toLowerCase());
  return key ? FIXED_SOURCES_MAP[key] : {};
}

/** Every child of every source item, coloured once per item, and the entries by subject. */
export function buildSourceList(items: SourceItem[], random: () => number = Math.random) {
  const entries: SourceEntry[] = [];
  for (const item of items) {
    const color = getRandomGradientColor(random);
    const config = brandColours(String(item.name ?? ''));
    for (const child of item.children ?? []) {
      entries.push({ ...child, color, config, name: item.name });
    }
  }
  const bySubject: Record<string, SourceEntry[]> = {};
  for (const entry of entries) {
    for (const subject of Array.isArray(entry.subjects) ? entry.subjects : []) {
      (bySubject[subject] ??= []).push(entry);
    }
  }
  return { entries, bySubject };
}

export const aiFeedsSlice = createSlice({
  name: 'aiFeeds',
  initialState,
  reducers: {},
  extraReducers: (builder) => {
    builder
      .addCase(fetchSourceList.fulfilled, (state, action) => {
        const { entries, bySubject } = buildSourceList(action.payload.source_items ?? []);
        state.allSubjects = action.payload.available_subjects ?? [];
        state.originalSourceList = entries;
        state.sourceList = bySubject;
      })
      .addCase(fetchSourceList.rejected, (state) => {
        state.sourceList = {};
        state.allSubjects = [];
      })
      .addCase(fetchUserConfig.pending, (state) => {
        state.userConfig = null;
        state.isUserConfigLoaded = false;
      })
      .addCase(fetchUserConfig.fulfilled, (state, action) => {
        state.userConfig = action.payload ?? null;
        state.isUserConfigLoaded = true;
      })
      .addCase(fetchUserConfig.rejected, (state) => {
        state.userConfig = null;
        state.isUserConfigLoaded = true;
      })
      .addCase(fetchPresetTags.pending, (state) => {
        state.presetTags = [];
        state.isPresetTagsLoaded = false;
      })
      .addCase(fetchPresetTags.fulfilled, (state, action) => {
        state.presetTags = action.payload.tags ?? [];
        state.isPresetTagsLoaded = true;
      })
      .addCase(fetchPresetTags.rejected, (state) => {
        state.presetTags = [];
        state.isPresetTagsLoaded = true;
      });
  },
});

export const aiFeedsReducer = aiFeedsSlice.reducer;

export const aiFeedsThunks = { fetchSourceList, fetchUserConfig, fetchPresetTags };
