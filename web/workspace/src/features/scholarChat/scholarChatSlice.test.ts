import { afterEach, describe, expect, it, vi } from 'vitest';

import { doneRecordText } from '../../api/streamEvents';
import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import { createAppStore } from '../../app/store/createAppStore';
import { ROUND_VIEW_CACHE_LIMIT, roundViewCacheSize, scholarChatSelectors, scholarSelectors } from './scholarChatSelectors';
import { scholarChatActions, type ScholarChatState } from './scholarChatSlice';
import { collectTaskContents } from '../../entities/chat';
import { ScholarTaskName as T, type ScholarMessage } from './scholarMessages';
import {
  flushScholarStorage,
  loadScholarSessionsFromStorage,
  removeStoredScholarSessions,
  STORAGE_WRITE_DELAY_MS,
  type ScholarSessionMap,
} from './scholarStorage';

const S = 'a1b2c3d4-0000-4000-8000-00000000000a';

type Entry = { name: string; round?: unknown; timestamp?: number; data?: Record<string, unknown> };

const msg = (entries: Entry | Entry[], extra: Partial<ScholarMessage> = {}): ScholarMessage => ({
  session_uuid: S,
  run_id: 'r1',
  event: 'on_chain_stream',
  data: { action: '', content: '', metadata: entries as never },
  ...extra,
});

const piece = (content: string, round = 'q1', doc_id?: string) =>
  msg({ name: doc_id ? T.SQMD_OUTPUT_STREAM : T.QA_OUTPUT_STREAM, round, data: { content, run_id: 'r1', doc_id } });

type Action = ReturnType<(typeof scholarChatActions)[keyof typeof scholarChatActions]>;
// A real store, so what reaches storage goes through the store's persistence.
const storeOf = (...actions: Action[]) => {
  const { store } = createAppStore();
  for (const action of actions) store.dispatch(action);
  return store;
};
const run = (...actions: Action[]): ScholarChatState => {
  removeStoredScholarSessions();
  return storeOf(...actions).getState().scholarChat;
};
const add = (data: unknown) => scholarChatActions.addMessage({ data });
// An end record as the answer stream hands it on.
const done = (raw: string) => scholarChatActions.roundDone({ raw, text: doneRecordText(raw) ?? '' });
const stored = () => {
  flushScholarStorage();
  return StorageTTL.get<ScholarSessionMap>(STORAGE_KEYS.SCHOLAR_SESSIONS) ?? {};
};
const view = (scholarChat: ScholarChatState) => ({ scholarChat });

afterEach(() => removeStoredScholarSessions());

describe('addMessage', () => {
  it.each(['[DONE]:', '[done]:', '  [Done]:'])('a done record "%s" ends its run round and reaches storage', (prefix) => {
    const state = run(add(msg({ name: T.LOOP_START, round: 'q1' })), done(`${prefix}{"uuid":"${S}","run_id":"run-7"}`));
    expect(state.roundDoneEvents[S]['run-7'].payload).toEqual({ uuid: S, run_id: 'run-7' });
    expect(state.roundDoneEvents[S]['run-7'].raw).toContain(prefix.trim());
    expect(stored()[S].roundOrder).toEqual(['q1', 'run-7']);
    expect(state.scholarSessions[S].roundOrder).toEqual(['q1']);
  });

  it('a done record without JSON falls back to the current session and round', () => {
    const state = run(scholarChatActions.setCurrentSessionId(S), add(msg({ name: T.LOOP_START, round: 'q1' })), done('[DONE]:'));
    expect(state.roundDoneEvents[S].q1.payload).toBeNull();
  });

  it('pending round titles title new rounds, last pushed first', () => {
    const state = run(
      scholarChatActions.pushRoundTitle({ sessionId: S, title: 'first' }),
      scholarChatActions.pushRoundTitle({ sessionId: S, title: 'second' }),
      add(msg({ name: T.LOOP_START, round: 'q1' })),
      add(msg({ name: T.THINKING_START, round: 'q1' })),
    );
    expect(state.roundTitles[S]).toEqual({ q1: 'second' });
    expect(state.roundTitleStacks[S]).toEqual(['first']);
  });

  it('ten streamed pieces stay ten live messages and one joined stored message', () => {
    const pieces = Array.from({ length: 10 }, (_, i) => add(piece(`p${i}`)));
    const state = run(...pieces);
    expect(state.scholarSessions[S].rounds.q1).toHaveLength(10);
    const kept = stored()[S].rounds.q1;
    expect(kept).toHaveLength(1);
    expect(collectTaskContents(kept, T.QA_OUTPUT_STREAM)).toBe('p0p1p2p3p4p5p6p7p8p9');
  });

  it("two papers' pieces are stored apart, each joined", () => {
    run(add(piece('a1', 'q1', 'A')), add(piece('b1', 'q1', 'B')), add(piece('a2', 'q1', 'A')));
    const kept = stored()[S].rounds.q1;
    expect(kept.map((m) => collectTaskContents([m], T.SQMD_OUTPUT_STREAM))).toEqual(['a1a2', 'b1']);
  });

  it('stores the last 30 rounds and the last 300 messages of a round', () => {
    const rounds = Array.from({ length: 31 }, (_, i) => add(msg({ name: T.LOOP_START, round: `q${i}` }, { event_id: `s${i}` })));
    const many = Array.from({ length: 301 }, (_, i) => add(msg({ name: T.SEARCH_START, round: 'q30', data: { query: `${i}` } }, { event_id: `e${i}` })));
    const state = run(...rounds, ...many);
    const kept = stored()[S];
    expect(kept.roundOrder).toHaveLength(30);
    expect(kept.roundOrder[0]).toBe('q1');
    expect(kept.rounds.q0).toBeUndefined();
    expect(kept.rounds.q30).toHaveLength(300);
    expect(state.scholarSessions[S].rounds.q30).toHaveLength(302);
  });
});

describe('the stored copy', () => {
  it.each([
    ['a list', '[1,2]', {}],
    ['not JSON', '{', {}],
    ['bad entries dropped', JSON.stringify({ value: { a: 1, b: { rounds: [], roundOrder: [] }, c: { rounds: {}, roundOrder: {} }, d: { rounds: {}, roundOrder: ['x'] } } }), { d: { rounds: {}, roundOrder: ['x'] } }],
  ])('loads %s', (_label, raw, expected) => {
    removeStoredScholarSessions();
    window.localStorage.setItem(STORAGE_KEYS.SCHOLAR_SESSIONS, raw);
    expect(loadScholarSessionsFromStorage()).toEqual(expected);
  });

  it('gathered writes land after the write delay and when the page is hidden', () => {
    vi.useFakeTimers();
    try {
      run(add(piece('a')));
      const raw = () => window.localStorage.getItem(STORAGE_KEYS.SCHOLAR_SESSIONS);
      expect(raw()).toBeNull();
      vi.advanceTimersByTime(STORAGE_WRITE_DELAY_MS);
      expect(JSON.parse(raw() as string).value[S].roundOrder).toEqual(['q1']);
      storeOf(add(piece('b', 'q2')));
      window.dispatchEvent(new Event('pagehide'));
      expect(JSON.parse(raw() as string).value[S].roundOrder).toEqual(['q1', 'q2']);
    } finally {
      vi.useRealTimers();
    }
  });

  it('a stop unsets the current round and removes the stored copy', () => {
    const state = run(add(msg({ name: T.LOOP_START, round: 'q1' })), scholarChatActions.break({ sessionId: S }));
    flushScholarStorage();
    expect(state.scholarSessions[S].currentRoundId).toBeNull();
    expect(window.localStorage.getItem(STORAGE_KEYS.SCHOLAR_SESSIONS)).toBeNull();
    expect(scholarChatSelectors.getCurrentRoundIdBySessionId(view(state), S)).toBe('q1');
  });
});

const history = (m: Record<string, unknown>) => ({ metadata: { session_uuid: S, event: 'e', ...m } });

describe('addHistoryMessages', () => {
  it('keeps one of two records with the same event_id and joins streamed pieces', () => {
    const meta = (name: string, data: Record<string, unknown> = {}) => ({ metadata: [{ name, round: 'q1', data }] });
    const state = run(
      scholarChatActions.setCurrentSessionId(S),
      scholarChatActions.addHistoryMessages({
        uuid: S,
        messages: [
          [
            history({ event_id: 'x', data: meta(T.LOOP_START) }),
            history({ event_id: 'x', data: meta(T.LOOP_START) }),
            history({ event_id: 'y', data: meta(T.QA_OUTPUT_STREAM, { content: 'Hel' }) }),
            history({ event_id: 'z', data: meta(T.QA_OUTPUT_STREAM, { content: 'lo' }) }),
            history({ event_id: 'w', data: meta('unknown') }),
            { nothing: true },
          ],
        ],
      }),
    );
    const list = state.scholarSessions[S].rounds.q1;
    expect(list.map((m) => m.event_id)).toEqual(['x', 'z']);
    expect(collectTaskContents(list, T.QA_OUTPUT_STREAM)).toBe('Hello');
    expect(list[0]).toMatchObject({ run_id: '', parent_id: '', session_uuid: S, is_answer: false, metadata: {} });
    expect(state.latestMessage?.event_id).toBe('z');
    expect(stored()[S].rounds.q1).toHaveLength(2);
  });

  it.each([
    ['not a list', null],
    ['an empty list', []],
  ])('does nothing for %s', (_label, messages) => {
    const state = run(scholarChatActions.addHistoryMessages({ uuid: S, messages: messages as never }));
    expect(state.scholarSessions[S]).toBeUndefined();
  });
});

describe('round views', () => {
  const build = () => run(
    scholarChatActions.setCurrentSessionId(S),
    add(msg({ name: T.LOOP_START, round: 'q1' })),
    add(msg({ name: T.SEARCH_START, round: 'q1', data: { query: 'a' } })),
    add(msg({ name: T.READING_END, round: 'q1', data: { doc_id: 'd' } })),
    add(msg({ name: T.LOOP_END, round: 'q1' })),
  );
  it('status messages, latest message and memoisation', () => {
    const state = build();
    const status = scholarSelectors.getRoundStatusMessagesBySessionIdAndRoundId(view(state), S, 'q1');
    expect(status).toHaveLength(2);
    expect(scholarSelectors.getCurrentRoundStatusMessages(view(state))).toBe(status);
    expect(scholarSelectors.getCurrentLatestInRound(view(state))?.data?.metadata).toEqual({ name: T.LOOP_END, round: 'q1' });
    expect(scholarSelectors.getRoundMessagesBySessionIdAndRoundId(view(state), S, 'none')).toEqual([]);
    expect(scholarChatSelectors.getRoundMessagesBySessionIdAndRoundId(view(state), S, 'none')).toBeNull();
  });

  it('keeps memoised views for a bounded number of rounds, the one in use among them', () => {
    const state = build();
    const status = scholarSelectors.getRoundStatusMessagesBySessionIdAndRoundId(view(state), S, 'q1');
    for (let i = 0; i < ROUND_VIEW_CACHE_LIMIT * 3; i += 1) {
      scholarSelectors.getRoundStatusMessagesBySessionIdAndRoundId(view(state), S, `other-${i}`);
      // The round on screen is asked for between the others and keeps its views.
      expect(scholarSelectors.getRoundStatusMessagesBySessionIdAndRoundId(view(state), S, 'q1')).toBe(status);
    }
    expect(roundViewCacheSize()).toBeLessThanOrEqual(ROUND_VIEW_CACHE_LIMIT);
  });
});
