// Interaction tracking and session promotions of the search views.
import { createAsyncThunk } from '@reduxjs/toolkit';

import { adService } from '../../api/services';
import { httpClient } from '../../api/httpClient';
import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import type { SearchStreamEvent } from '../../entities/chat';
import { failureOf, type RejectFailure } from '../../lib/failure';

export type TrackActionType = 'click_title' | 'click_like' | 'click_unlike' | 'export_citation' | 'save_to_library';

interface TrackRecord {
  request_id: string;
  action_type: string;
  target?: { type: 'document'; doc_id: string; rank: number; title: unknown };
  action_details?: { dwell_time_ms: number; export_format: string };
  location?: { page: string };
  query?: { raw_query: string; query_features: { intent_classification: string } };
}

// Tracking is a background call: the user never waits for it, any 2xx answer is done, and a
// failure is only logged (the console reaches the program's log in the desktop), never told.
const sendTrack = (record: TrackRecord) =>
  httpClient.request({ path: 'trace/track', method: 'POST', data: record, background: true }).catch((error: unknown) => {
    console.warn('[track] not recorded:', record.action_type, error instanceof Error ? error.message : error);
  });

const dwell = (start: number) => Date.now() - start;

export const postDeepInteractionTrack = createAsyncThunk(
  'track/postDeepInteractionTrack',
  async (arg: { end: SearchStreamEvent; action_type: TrackActionType; idx: number; start: number; path: string }) => {
    const { end, action_type, idx, start, path } = arg;
    void sendTrack({
      request_id: end?.session_uuid ?? '',
      action_type,
      target: { type: 'document', doc_id: end?.run_id ?? '-', rank: idx, title: end?.data?.action },
      action_details: { dwell_time_ms: dwell(start), export_format: '' },
      location: { page: path },
    });
  },
);

export interface QuickResult {
  result_id?: string;
  title?: string;
  [member: string]: unknown;
}

export const postQuickInteractionTrack = createAsyncThunk(
  'track/postQuickInteractionTrack',
  async (arg: { uuid?: string; item: QuickResult; action_type: TrackActionType; idx: number; start: number; path: string }) => {
    const { uuid, item, action_type, idx, start, path } = arg;
    void sendTrack({
      request_id: uuid ?? '',
      action_type,
      target: { type: 'document', doc_id: String(item?.result_id ?? ''), rank: idx, title: item?.title },
      action_details: { dwell_time_ms: dwell(start), export_format: '' },
      location: { page: path },
    });
  },
);

export const postSearchTrack = createAsyncThunk(
  'track/postSearchTrack',
  async (arg: { uuid?: string; query: string; searchType: 'search' | 'research' }) => {
    void sendTrack({
      request_id: arg.uuid ?? '',
      action_type: String(StorageTTL.get<string>(STORAGE_KEYS.SEARCH_CATEGORY) ?? ''),
      query: { raw_query: arg.query, query_features: { intent_classification: arg.searchType } },
    });
  },
);

export const matchAdvertisement = createAsyncThunk<unknown, { sessionId: string; query: string }, RejectFailure>(
  'ad/matchAdvertisement',
  async (arg, { rejectWithValue }) => {
    try {
      return await adService.matchAdvertisement(arg);
    } catch (error) {
      return rejectWithValue(failureOf(error, 'loadAdFailed'));
    }
  },
);

export const closeSessionAdvertisement = createAsyncThunk<unknown, { sessionId: string }, RejectFailure>(
  'ad/closeSessionAdvertisement',
  async (arg, { rejectWithValue }) => {
    try {
      return await adService.closeSessionAdvertisement({ sessionId: arg.sessionId });
    } catch (error) {
      return rejectWithValue(failureOf(error, 'closeAdFailed'));
    }
  },
);
