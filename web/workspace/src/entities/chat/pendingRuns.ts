// The book of running sessions: the runs the service keeps going for a session, so that a page
// opened later (or reloaded) resumes them instead of showing them as finished. A stream's run
// record books its session, its end record unbooks it, and a stream that ends or fails without it
// releases what it booked (an aborted stream keeps its booking: the run may still be going on).
//
// The book is kept by the page's store (this slice, read through the selectors below) and stored
// under `tsr_session_todo` by app/store/persistence.ts, which applies the same steps to the stored copy.
import { createSlice, type PayloadAction, type ThunkAction, type UnknownAction } from '@reduxjs/toolkit';

import type { StreamNotice } from '../../api/eventStream';
import { bookableRun, doneSessionOf, type PendingRunRecord } from '../../api/streamEvents';

/** Booked runs by session id, in the stored form (the run record plus `runId`). */
export type PendingRuns = Record<string, PendingRunRecord>;

/** Per open stream: the sessions it booked, with the run id it booked each with. */
export type StreamBookings = Record<string, Record<string, string | null>>;

export interface PendingRunsState {
  runs: PendingRuns;
  streams: StreamBookings;
}

const initialState: PendingRunsState = { runs: {}, streams: {} };

const has = (runs: PendingRuns, session: string) => Object.prototype.hasOwnProperty.call(runs, session);

/**
 * Applies one stream notice to a book: `streams` is the bookings of open streams before the
 * notice. Answers whether `runs` changed. Works on a plain object and on a slice draft alike.
 */
export function applyStreamNotice(runs: PendingRuns, streams: StreamBookings, notice: StreamNotice): boolean {
  if (notice.type === 'event') {
    const booked = bookableRun(notice.event);
    if (booked) {
      runs[booked.session] = booked.record;
      return true;
    }
    const session = doneSessionOf(notice.event);
    if (session === null || !has(runs, session)) return false;
    delete runs[session];
    return true;
  }
  const bookings = streams[notice.stream];
  if (notice.outcome === 'aborted' || !bookings) return false;
  let changed = false;
  for (const [session, runId] of Object.entries(bookings)) {
    // Only this stream's own booking: a later stream of the same session may have replaced it.
    if (runs[session] && (runs[session].runId ?? null) === runId) {
      delete runs[session];
      changed = true;
    }
  }
  return changed;
}

/** The bookings of open streams after one notice. */
function trackStream(streams: StreamBookings, notice: StreamNotice): void {
  if (notice.type === 'closed') {
    delete streams[notice.stream];
    return;
  }
  const booked = bookableRun(notice.event);
  if (booked) {
    (streams[notice.stream] ??= {})[booked.session] = booked.record.runId ?? null;
    return;
  }
  const session = doneSessionOf(notice.event);
  if (session !== null && streams[notice.stream]) delete streams[notice.stream][session];
}

export const pendingRunsSlice = createSlice({
  name: 'pendingRuns',
  initialState,
  reducers: {
    /** What a stream said or how it closed (see observeStreams). */
    streamNotice(state, action: PayloadAction<StreamNotice>) {
      applyStreamNotice(state.runs, state.streams, action.payload);
      trackStream(state.streams, action.payload);
    },
    /** The stored book, as another page of the application left it. */
    storedRunsRead(state, action: PayloadAction<PendingRuns>) {
      state.runs = action.payload;
    },
  },
});

export const pendingRunsActions = pendingRunsSlice.actions;
export const pendingRunsReducer = pendingRunsSlice.reducer;

export interface WithPendingRuns {
  pendingRuns: PendingRunsState;
}

export const selectPendingRuns = (state: WithPendingRuns): PendingRuns => state.pendingRuns.runs;

/** Whether a run of the session is booked as going on. */
export const selectIsSessionRunning = (state: WithPendingRuns, session: string): boolean =>
  has(state.pendingRuns.runs, session);

/** The booked run id of the session, or null (also when none is booked). */
export const selectPendingRunId = (state: WithPendingRuns, session: string): string | null =>
  state.pendingRuns.runs[session]?.runId ?? null;

/** The book as it is now, for code that holds only `dispatch`. */
export const pendingRunsNow =
  (): ThunkAction<PendingRuns, unknown, unknown, UnknownAction> =>
  (_dispatch, getState) =>
    selectPendingRuns(getState() as WithPendingRuns);
