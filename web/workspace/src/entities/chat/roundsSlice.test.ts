import { afterEach, describe, expect, it, vi } from 'vitest';

import type { AppendingSession } from './appendingTree';
import type { ChatSessionState, SearchStreamEvent } from './eventTree';
import { appendingTree, createRoundsSlice, searchTree, type HistoryItem, type RoundTree } from './roundsSlice';
import { collectTaskContents, metaEntries, taskTree, type TaskMessage, type TaskSession } from './taskTree';

const S = '0c6b1f2e-7a4d-4e1b-9c3a-5d8e2f1a7b60';

afterEach(() => {
  vi.restoreAllMocks();
  localStorage.clear();
});

interface Session extends ChatSessionState {
  collectionId?: string;
}

// The three ways the chats use the model: the deep search, the reviews and the library chat.
const TREES = {
  search: searchTree<Session>({ rebuildOnReplay: true, liveRounds: true, humanRoundsOnDesktopOnly: true }),
  reviews: searchTree<Session>({
    rebuildOnReplay: false,
    liveRounds: false,
    onRecord: (session, record) => {
      session.collectionId ??= record.metadata?.public_collection_id as string | undefined;
    },
  }),
  library: appendingTree,
} as const;
type TreeName = keyof typeof TREES;

interface RoundsState {
  sessions: Record<string, Session | AppendingSession>;
}

function sliceOf(name: TreeName) {
  return createRoundsSlice('rounds', {
    initialState: { sessions: {} } as RoundsState,
    sessions: (state: RoundsState) => state.sessions,
    tree: TREES[name] as RoundTree<Session | AppendingSession, RoundsState>,
    rounds: ['addMessage', 'addHistoryMessages', 'addRestoreMessages', 'sendMessage'],
    reducers: {},
  });
}

type Slice = ReturnType<typeof sliceOf>;
type Step = (actions: Slice['actions']) => ReturnType<Slice['actions'][keyof Slice['actions']]>;

function run(name: TreeName, ...steps: Step[]) {
  const slice = sliceOf(name);
  const state = steps.reduce(
    (current, step) => slice.reducer(current, step(slice.actions)),
    slice.reducer(undefined, { type: 'init' }),
  );
  return state.sessions[S] as Session | undefined;
}

const ev = (event: string, run_id: string, extra: Partial<SearchStreamEvent> = {}): SearchStreamEvent => ({
  event,
  name: 'mx_agent',
  run_id,
  session_uuid: S,
  data: { content: '' },
  metadata: {},
  ...extra,
});
const piece = (content: string, extra: Partial<SearchStreamEvent> = {}) =>
  ev('onAgentStream', 'r1', { parent_id: 'r0', data: { content }, ...extra });
const asItem = (record: SearchStreamEvent): HistoryItem => ({ metadata: { ...record, vote: 1 } });

const add = (record: SearchStreamEvent): Step => (a) => a.addMessage({ data: record });
const history = (...records: SearchStreamEvent[]): Step => (a) => a.addHistoryMessages({ messages: [records.map(asItem)] });
/** A history answer while the pending-run book holds the session's run. */
const historyWhilePending = (...records: SearchStreamEvent[]): Step => (a) =>
  a.addHistoryMessages({ messages: [records.map(asItem)], pendingRuns: { [S]: { uuid: S, runId: 'r0' } } });
const restore = (...records: SearchStreamEvent[]): Step => (a) => a.addRestoreMessages({ messages: records.map(asItem) });
const ask = (message: string): Step => (a) => a.sendMessage({ sessionId: S, message });

const streamText = (session: Session | undefined) =>
  session?.rounds.map((round) => String(round.rootNode.children[0]?.stream?.data?.content ?? ''));

describe('the rounds model, each reducer under each option', () => {
  it.each<[string, TreeName, Step[], (session: Session | undefined) => void]>([
    ['a second root start of a run re-activates its round', 'search', [add(ev('onAgentStart', 'r0')), add(ev('onAgentStart', 'r0'))], (s) =>
      expect(s?.rounds).toHaveLength(1)],
    ['a second root start of a run opens another round', 'library', [add(ev('onAgentStart', 'r0')), add(ev('onAgentStart', 'r0'))], (s) =>
      expect(s?.rounds.map((round) => round.isActive)).toEqual([false, true])],
    ['pieces without the piece mark replace each other', 'search', [add(ev('onAgentStart', 'r0')), add(piece('Hel')), add(piece('lo'))], (s) =>
      expect(streamText(s)).toEqual(['lo'])],
    ['pieces with the piece mark are appended', 'reviews', [add(ev('onAgentStart', 'r0')), add(piece('Hel')), add(piece('lo', { metadata: { steam: true } }))], (s) =>
      expect(streamText(s)).toEqual(['Hello'])],
    ['every piece is appended', 'library', [add(ev('onAgentStart', 'r0')), add(piece('Hel')), add(piece('lo'))], (s) =>
      expect(streamText(s)).toEqual(['Hello'])],
    ['a streamed round is live until its root ends', 'search', [add(ev('onAgentStart', 'r0'))], (s) =>
      expect(s?.rounds[0].live).toBe(true)],
    ['rounds are not marked live', 'reviews', [add(ev('onAgentStart', 'r0'))], (s) =>
      expect(s?.rounds[0]).not.toHaveProperty('live')],
    ['only growing token usage is taken from the stream', 'search', [
      add(ev('onAgentStart', 'r0', { metadata: { usage: { total_tokens: 9 } } })),
      add(piece('x', { metadata: { usage: { total_tokens: 3 } } })),
    ], (s) => expect(s?.tokenUsage).toEqual({ total_tokens: 9 })],
    ['the last token usage is taken from the stream', 'library', [
      add(ev('onAgentStart', 'r0', { metadata: { usage: { total_tokens: 9 } } })),
      add(piece('x', { metadata: { usage: { total_tokens: 3 } } })),
    ], (s) => expect(s?.tokenUsage).toEqual({ total_tokens: 3 })],
    ['the session keeps its fields from the first live and stored records', 'reviews', [
      history(ev('onAgentStart', 'r0', { metadata: { public_collection_id: 'c1' } })),
      add(ev('onAgentStart', 'r1', { metadata: { public_collection_id: 'c2' } })),
    ], (s) => expect(s?.collectionId).toBe('c1')],
    ['restores leave the session fields alone', 'reviews', [restore(ev('onAgentStart', 'r0', { metadata: { public_collection_id: 'c1' } }))], (s) =>
      expect(s?.collectionId).toBeUndefined()],
    ['a history replayed rebuilds its round', 'search', [
      history(ev('onAgentStart', 'r0'), piece('Hi', { metadata: { steam: true } })),
      history(ev('onAgentStart', 'r0'), piece('Hi', { metadata: { steam: true } })),
    ], (s) => expect(streamText(s)).toEqual(['Hi'])],
    ['a history replayed goes on filling its round', 'reviews', [
      history(ev('onAgentStart', 'r0'), piece('Hi', { metadata: { steam: true } })),
      history(ev('onAgentStart', 'r0'), piece('Hi', { metadata: { steam: true } })),
    ], (s) => expect(streamText(s)).toEqual(['HiHi'])],
    ['a history replayed skips what the rounds hold', 'library', [
      history(ev('onAgentStart', 'r0'), piece('Hi')),
      history(ev('onAgentStart', 'r0'), piece('Hi')),
    ], (s) => expect(streamText(s)).toEqual(['Hi'])],
    ['stored records keep their vote, restored ones not', 'search', [history(ev('onAgentStart', 'r0')), restore(ev('onAgentStart', 'r1'))], (s) =>
      expect(s?.rounds.map((round) => round.rootNode.start?.vote)).toEqual([1, undefined])],
    ['typed questions get no round outside the desktop', 'search', [ask('q')], (s) => expect(s).toBeUndefined()],
    ['a typed question gets a round of its own', 'reviews', [ask('q')], (s) =>
      expect(s?.rounds).toMatchObject([{ humanMessage: 'q', isActive: true }])],
    ['a typed question gets a round and ends the current one', 'library', [add(ev('onAgentStart', 'r0')), ask('q')], (s) =>
      expect(s?.rounds.map((round) => [round.humanMessage, round.isActive])).toEqual([[undefined, false], ['q', true]])],
  ])('%s (%s)', (_name, tree, steps, check) => {
    check(run(tree, ...steps));
  });

  it.each<[TreeName, boolean]>([
    ['search', false],
    ['reviews', false],
    ['library', true],
  ])('a stored root end of a run booked as pending (%s keeps it: %s)', (tree, kept) => {
    const session = run(tree, historyWhilePending(ev('onAgentStart', 'r0'), ev('onAgentEnd', 'r0')));
    expect(!!session?.rounds[0].rootNode.end).toBe(kept);
  });

  it.each<[TreeName]>([['search'], ['reviews'], ['library']])('text that is no record changes nothing (%s)', (tree) => {
    const slice = sliceOf(tree);
    const before = slice.reducer(undefined, slice.actions.addMessage({ data: ev('onAgentStart', 'r0') }));
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    for (const line of ['[DONE]:{}', '{oops']) expect(slice.reducer(before, slice.actions.addMessage({ data: line }))).toBe(before);
  });
});

// The scholar Q&A's way: rounds of task messages, a history page filed under the session it names,
// and marks kept beside the sessions.
interface QaState {
  current: string | null;
  sessions: Record<string, TaskSession>;
  opened: string[];
  filed: string[];
}

const TASKS = new Set(['loop_start', 'thinking_start', 'evidence', 'output_stream', 'doc_stream']);
const qaSlice = createRoundsSlice('qa', {
  initialState: { current: null, sessions: {}, opened: [], filed: [] } as QaState,
  sessions: (state: QaState) => state.sessions,
  tree: taskTree<QaState>({
    taskOf: (message) => metaEntries(message).find((entry) => TASKS.has(String(entry.name)))?.name,
    streamed: new Set(['output_stream', 'doc_stream']),
    historySession: (payload, state) =>
      Array.isArray(payload.messages) && payload.messages.length > 0 ? payload.uuid || state.current : null,
    onLive: (state, { key, roundId, opened }) => {
      if (opened) state.opened.push(`${key}/${roundId}`);
    },
    onHistory: (state, _session, key) => {
      state.filed.push(key);
    },
  }),
  rounds: ['addMessage', 'addHistoryMessages', 'sendMessage'],
  reducers: {},
});

type QaStep = ReturnType<(typeof qaSlice.actions)[keyof typeof qaSlice.actions]>;
const runQa = (...steps: QaStep[]) =>
  steps.reduce((state, step) => qaSlice.reducer(state, step), qaSlice.reducer({ current: S, sessions: {}, opened: [], filed: [] }, { type: 'init' }));

type Entry = { name: string; round?: unknown; data?: Record<string, unknown> };
const task = (entries: Entry | Entry[], extra: Partial<TaskMessage> = {}): TaskMessage => ({
  session_uuid: S,
  run_id: 'r1',
  event: 'on_chain_stream',
  data: { action: '', content: '', metadata: entries as never },
  ...extra,
});
const addQa = (data: unknown) => qaSlice.actions.addMessage({ data });
const qaHistory = (records: Record<string, unknown>[], uuid?: string) =>
  qaSlice.actions.addHistoryMessages({ uuid, messages: [records.map((m) => ({ metadata: { session_uuid: S, event: 'e', ...m } }))] });
const meta = (name: string, data: Record<string, unknown> = {}) => ({ metadata: [{ name, round: 'q1', data }] });

describe('the rounds model, the per-task tree', () => {
  it.each([
    ['a pending record', `[PENDING]:{"uuid":"${S}","run_id":"x"}`, undefined],
    ['text that is not JSON', 'not json', undefined],
    ['a message without session_uuid', JSON.stringify({ data: { metadata: [{ name: 'loop_start', round: 'q' }] } }), undefined],
    ['a message of no known task (session made, no round)', JSON.stringify(task({ name: 'other', round: 'q' })), []],
    ['single-object metadata', JSON.stringify(task({ name: 'loop_start', round: 7 })), ['7']],
    ['no round and no parent_id', task([{ name: 'thinking_start' }]), ['default']],
    ['parent_id without a round', task([{ name: 'thinking_start' }], { parent_id: 'p9' }), ['p9']],
    ['the first entry with a round names it', task([{ name: 'evidence' }, { name: 'x', round: 'q2' }]), ['q2']],
  ])('a live %s', (_label, data, rounds) => {
    const state = runQa(addQa(data));
    expect(state.sessions[S]?.roundOrder).toEqual(rounds);
    if (rounds && rounds.length > 0) expect(state.sessions[S].currentRoundId).toBe(rounds[0]);
  });

  it('live pieces are kept one by one; the marks beside the sessions see each round opened once', () => {
    const piece = (content: string) => addQa(task({ name: 'output_stream', round: 'q1', data: { content } }));
    const state = runQa(piece('Hel'), piece('lo'), addQa(task({ name: 'loop_start', round: 'q2' })));
    expect(state.sessions[S].rounds.q1.map((m) => collectTaskContents([m], 'output_stream'))).toEqual(['Hel', 'lo']);
    expect(state.sessions[S].latestMessage?.data?.metadata).toEqual({ name: 'loop_start', round: 'q2' });
    expect(state.opened).toEqual([`${S}/q1`, `${S}/q2`]);
  });

  it('a history keeps one of two records with the same event_id and joins streamed pieces per task and document', () => {
    const piece = (event_id: string, content: string, doc_id?: string) =>
      ({ event_id, data: { metadata: [{ name: doc_id ? 'doc_stream' : 'output_stream', round: 'q1', data: { content, doc_id } }] } });
    const state = runQa(
      qaHistory([
        { event_id: 'x', data: meta('loop_start') },
        { event_id: 'x', data: meta('loop_start') },
        piece('y', 'Hel'),
        piece('a', 'a1', 'A'),
        piece('b', 'b1', 'B'),
        piece('z', 'lo'),
        piece('c', 'a2', 'A'),
        { event_id: 'w', data: meta('unknown') },
      ]),
      qaSlice.actions.addHistoryMessages({ messages: [[{ nothing: true }]] }),
    );
    const list = state.sessions[S].rounds.q1;
    expect(list.map((m) => m.event_id)).toEqual(['x', 'z', 'c', 'b']);
    expect(collectTaskContents(list, 'output_stream')).toBe('Hello');
    expect(list.map((m) => collectTaskContents([m], 'doc_stream'))).toEqual(['', '', 'a1a2', 'b1']);
    expect(list[0]).toMatchObject({ run_id: '', parent_id: '', session_uuid: S, is_answer: false, metadata: {} });
    expect(state.sessions[S].currentRoundId).toBe('q1');
    expect(state.filed).toEqual([S, S]);
  });

  it.each([
    ['not a list', null, undefined],
    ['an empty list', [], undefined],
    ['a page naming no session, the current one filled', [[]], S],
  ])('a history page that is %s', (_label, messages, filed) => {
    const state = runQa(qaSlice.actions.addHistoryMessages({ messages: messages as never }));
    expect(state.sessions[S]?.sessionId).toBe(filed);
  });

  it('a typed question gets no round: the first message of its answer opens it', () => {
    expect(runQa(qaSlice.actions.sendMessage({ sessionId: S, message: 'q' })).sessions[S]).toBeUndefined();
  });
});
