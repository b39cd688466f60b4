import { afterEach, describe, expect, it, vi } from 'vitest';

import type { AppendingSession } from './appendingTree';
import type { ChatSessionState, SearchStreamEvent } from './eventTree';
import { appendingTree, createRoundsSlice, searchTree, type HistoryItem, type RoundTree } from './roundsSlice';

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

function sliceOf(name: TreeName) {
  return createRoundsSlice('rounds', {
    initialState: { sessions: {} as Record<string, Session | AppendingSession> },
    sessions: (state) => state.sessions,
    tree: TREES[name] as RoundTree<Session | AppendingSession>,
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
