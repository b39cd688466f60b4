import { afterEach, describe, expect, it, vi } from 'vitest';

import { installFakeBridge, removeDesktopGlobals } from '@tessarka/common/desktop/testing';
import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import { createAppStore } from '../../app/store/createAppStore';
import { setLocation } from '../../features/route';
import { sessionActions } from '../session';
import { chatSelectors } from './chatSelectors';
import { selectPendingRuns } from './pendingRuns';
import {
  TaskStatus,
  chatActions,
  chatReducer,
  findRoundHasEndByRunId,
  shouldShowStopButton,
  siblingsOf,
  type ChatState,
  type EventNode,
  type SearchStreamEvent,
} from './chatSlice';
import type { HistoryItem } from './roundsSlice';

const S = '5f0c2a8e-3b1d-4c6e-9a7f-2d8b1e4c6a90';

afterEach(() => {
  vi.restoreAllMocks();
  removeDesktopGlobals();
});

function ev(event: string, run: string, parent?: string, extra: Partial<SearchStreamEvent> = {}): SearchStreamEvent {
  return {
    event,
    name: run === 'root' ? 'mx_agent' : 'agent',
    run_id: run,
    ...(parent ? { parent_id: parent } : {}),
    session_uuid: S,
    data: { action: run, content: '' },
    metadata: {},
    ...extra,
  };
}
const steam = (run: string, parent: string, text: string, isSteam = true) =>
  ev('onAgentStream', run, parent, { data: { content: text }, metadata: { steam: isSteam } });

const live = (records: Array<SearchStreamEvent | string>, state?: ChatState) =>
  records.reduce(
    (s, r) => chatReducer(s, chatActions.addMessage({ data: typeof r === 'string' ? r : JSON.stringify(r) })),
    state ?? chatReducer(undefined, { type: 'init' }),
  );

const asItem = (record: SearchStreamEvent): HistoryItem => ({ metadata: { ...record } });

/** The tree without round ids and times: what a reader sees. */
function shape(node: EventNode): unknown {
  return {
    runId: node.runId,
    depth: node.depth,
    slots: Object.fromEntries(
      (['start', 'end', 'stream', 'error', 'cancel'] as const)
        .filter((slot) => node[slot])
        .map((slot) => [slot, node[slot]!.data?.content ?? null]),
    ),
    children: node.children.map(shape),
  };
}
const rounds = (state: ChatState) => state.chatSessions[S]?.rounds ?? [];
const treeOf = (state: ChatState) => rounds(state).map((r) => shape(r.rootNode));

const RUN = [
  ev('onAgentStart', 'root'),
  ev('onAgentStart', 'exec', 'root'),
  ev('onAgentStart', 'v1', 'exec'),
  steam('v1', 'exec', 'Hel'),
  steam('v1', 'exec', 'lo'),
  ev('onAgentEnd', 'v1', 'exec'),
  ev('onAgentEnd', 'exec', 'root'),
  ev('onAgentEnd', 'root'),
];

describe('the event tree from live records', () => {
  it.each([
    [
      'a child before its parent waits under a placeholder that the parent later fills',
      [ev('onAgentStart', 'root'), ev('onAgentStart', 'c', 'p'), ev('onAgentStart', 'p', 'root')],
      { runId: 'root', depth: 0, children: [{ runId: 'p', depth: 0, children: [{ runId: 'c', depth: 1 }] }] },
    ],
    [
      'a grandchild first: its parent is the placeholder, the grandparent arrives as usual',
      [ev('onAgentStart', 'root'), ev('onAgentStart', 'g', 'c'), ev('onAgentStart', 'p', 'root'), ev('onAgentStart', 'c', 'p')],
      {
        runId: 'root',
        children: [
          { runId: 'c', depth: 0, children: [{ runId: 'g', depth: 1 }] },
          { runId: 'p', depth: 1, children: [] },
        ],
      },
    ],
    [
      'a top-level run without parent goes under the root at depth 0',
      [ev('onAgentStart', 'root'), ev('onToolEnd', 'tool')],
      { runId: 'root', children: [{ runId: 'tool', depth: 0 }] },
    ],
  ])('%s', (_name, records, expected) => {
    const state = live(records);
    expect(rounds(state)).toHaveLength(1);
    expect(rounds(state)[0].rootNode).toMatchObject(expected);
  });

  it.each([
    ['steam pieces are appended', [steam('v', 'root', 'a'), steam('v', 'root', 'b'), steam('v', 'root', 'c')], 'abc'],
    ['without steam the later record replaces the earlier', [steam('v', 'root', 'a', false), steam('v', 'root', 'b', false)], 'b'],
    ['steam over non-text content replaces it', [ev('onAgentStream', 'v', 'root', { data: { content: { x: 1 } } }), steam('v', 'root', 'b')], 'b'],
  ])('%s', (_name, records, content) => {
    const state = live([ev('onAgentStart', 'root'), ...records]);
    expect(rounds(state)[0].rootNode.children[0].stream?.data?.content).toBe(content);
  });

  it('a second root start with the same run id re-activates its round; a new one opens another', () => {
    let state = live([ev('onAgentStart', 'root'), ev('onAgentEnd', 'root'), ev('onAgentStart', 'root2')]);
    expect(rounds(state).map((r) => r.isActive)).toEqual([false, true]);
    state = live([ev('onAgentStart', 'root')], state);
    expect(rounds(state)).toHaveLength(2);
    expect(rounds(state).map((r) => r.isActive)).toEqual([true, false]);
    expect(state.chatSessions[S].currentRoundId).toBe(rounds(state)[0].id);
    expect(rounds(state)[0].id).toMatch(/^round_\d+_[0-9a-z]{9}_history$/);
  });

  it('keeps records without run metadata, drops unparsable text, and takes only growing token usage', () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const bare = { ...ev('onAgentStart', 'root') } as Partial<SearchStreamEvent>;
    delete bare.metadata;
    let state = live([bare as SearchStreamEvent, '{not json']);
    expect(error).toHaveBeenCalledWith('Failed to parse data string:', expect.any(SyntaxError));
    expect(rounds(state)[0].rootNode.start?.metadata).toEqual({});
    const usage = (n: number) => ev('onAgentStream', 'u', 'root', { metadata: { usage: { total_tokens: n } } });
    state = live([usage(50), usage(20), usage(0)], state);
    expect(state.chatSessions[S].tokenUsage).toEqual({ total_tokens: 50 });
  });

  it('siblings are answered from the parent, not stored', () => {
    const state = live([ev('onAgentStart', 'root'), ev('onAgentStart', 'e', 'root'), ev('onAgentStart', 'a', 'e'), ev('onAgentStart', 'b', 'e')]);
    const round = rounds(state)[0];
    expect(siblingsOf(round, 'a')).toEqual(['b']);
    expect(siblingsOf(round, 'e')).toEqual([]);
    expect(round.rootNode.children[0].children[0]).not.toHaveProperty('siblings');
  });

  it('each of two states that share an earlier one gets its own nodes', () => {
    const base = live([ev('onAgentStart', 'root'), ev('onAgentStart', 'e', 'root')]);
    const left = live([ev('onAgentStart', 'x', 'e'), ev('onAgentEnd', 'x', 'e')], base);
    const right = live([ev('onAgentStart', 'y', 'e'), ev('onAgentEnd', 'y', 'e')], base);
    expect(rounds(left)[0].rootNode.children[0].children.map((c) => [c.runId, !!c.end])).toEqual([['x', true]]);
    expect(rounds(right)[0].rootNode.children[0].children.map((c) => [c.runId, !!c.end])).toEqual([['y', true]]);
    expect(rounds(base)[0].rootNode.children[0].children).toEqual([]);
  });
});

describe('pending runs, replays and settling', () => {
  const pending = (state: ChatState, runId = 'root') =>
    chatReducer(state, chatActions.updatePendingMessage({ data: { uuid: S, run_id: runId } }));
  const history = (state: ChatState, items: HistoryItem[]) =>
    chatReducer(state, chatActions.addHistoryMessages({ messages: [items] }));
  const restore = (state: ChatState, items: HistoryItem[]) =>
    chatReducer(state, chatActions.addRestoreMessages({ messages: items }));
  const empty = () => chatReducer(undefined, { type: 'init' });
  const clean = treeOf(history(empty(), RUN.map(asItem)));

  it('a pending notice opens a running "stream" round that the real root start fills', () => {
    let state = pending(empty());
    expect(rounds(state)[0].id).toMatch(/_stream$/);
    expect(rounds(state)[0].rootNode.start).toMatchObject({ event: 'onAgentStart', name: 'mx_agent', data: {} });
    state = live(RUN.slice(0, 3), state);
    expect(rounds(state)).toHaveLength(1);
    expect(rounds(state)[0].rootNode.start?.data?.action).toBe('root');
  });

  it('a stored root end while the run is booked keeps the round in progress', () => {
    StorageTTL.set(STORAGE_KEYS.SESSION_TODO, { [S]: { uuid: S, runId: 'root' } });
    const { store } = createAppStore();
    store.dispatch(setLocation({ pathname: `/app/search/${S}` }));
    store.dispatch(sessionActions.setSearchSessionId(S));
    store.dispatch(chatActions.addHistoryMessages({ messages: [RUN.map(asItem)], pendingRuns: selectPendingRuns(store.getState()) }));
    expect(chatSelectors.getTaskStatus(store.getState())).toBe(TaskStatus.IN_PROGRESS);
    expect(chatSelectors.getRootNode(store.getState())?.end).toBeUndefined();
  });

  it.each([
    ['a history loaded twice', (s: ChatState) => history(history(s, RUN.map(asItem)), RUN.map(asItem))],
    ['a history over the live tree', (s: ChatState) => history(live(RUN, s), RUN.map(asItem))],
    ['a resume: pending, history without the root end, restore, then the rest live', (s: ChatState) => {
      let state = history(pending(s), RUN.slice(0, 5).map(asItem));
      state = restore(state, RUN.slice(0, 5).map(asItem));
      return live(RUN.slice(5), state);
    }],
    ['a restore list twice after a live start', (s: ChatState) => restore(restore(live(RUN.slice(0, 4), s), RUN.map(asItem)), RUN.map(asItem))],
  ])('%s gives one clean import', (_name, run) => {
    const state = run(empty());
    expect(treeOf(state)).toEqual(clean);
    expect(rounds(state)).toHaveLength(1);
  });

  it('a history answer that lands while a live stream fills the round leaves the live nodes', () => {
    // An earlier, finished round is stored; the live round's stored part is older than the stream.
    const earlier = [ev('onAgentStart', 'root0'), ev('onAgentEnd', 'root0')];
    let state = history(empty(), earlier.map(asItem));
    state = live(RUN.slice(0, 4), state);
    state = history(state, [...earlier, ...RUN.slice(0, 2)].map(asItem));
    expect(rounds(state)).toHaveLength(2);
    const liveRound = rounds(state)[1];
    expect(state.chatSessions[S].currentRoundId).toBe(liveRound.id);
    expect(shape(liveRound.rootNode)).toMatchObject({ children: [{ runId: 'exec', children: [{ runId: 'v1', slots: { stream: 'Hel' } }] }] });
    // The stream goes on into the same round and ends as a clean import would.
    state = live(RUN.slice(4), state);
    expect(shape(rounds(state)[1].rootNode)).toEqual(clean[0]);
  });

  it('a replay keeps the round id, place and flags of the round it rebuilds', () => {
    let state = live([...RUN, ev('onAgentStart', 'root2'), ev('onAgentEnd', 'root2')]);
    const ids = rounds(state).map((r) => r.id);
    state = history(state, RUN.map(asItem));
    expect(rounds(state).map((r) => r.id)).toEqual(ids);
    expect(state.chatSessions[S].currentRoundId).toBe(ids[0]);
  });

  it('history items keep vote, library mark and event id; restores keep none', () => {
    const item = { metadata: { ...ev('onAgentEnd', 'root'), vote: 1, in_library: 1, event_id: 7, session_id: 12 } };
    const fromHistory = history(live([RUN[0]]), [asItem(RUN[0]), item]);
    expect(rounds(fromHistory)[0].rootNode.end).toMatchObject({ vote: 1, in_library: 1, event_id: 7, session_id: '12' });
    const fromRestore = restore(live([RUN[0]]), [asItem(RUN[0]), item]);
    expect(rounds(fromRestore)[0].rootNode.end).not.toHaveProperty('event_id');
  });

  it('a shared history loaded twice is unchanged by the second load', () => {
    const load = (s: ChatState) => chatReducer(s, chatActions.addSharedHistoryMessages({ messages: [RUN.map(asItem)], uuid: 'share-1' }));
    const once = load(empty());
    const twice = load(once);
    expect(twice.chatSessions['share-1'].rounds.map((r) => shape(r.rootNode))).toEqual(
      once.chatSessions['share-1'].rounds.map((r) => shape(r.rootNode)),
    );
    expect(once.chatSessions['share-1'].sessionId).toBe(S);
  });

  it('a settled round counts as finished until its next record', () => {
    const { store } = createAppStore();
    store.dispatch(setLocation({ pathname: `/app/search/${S}` }));
    store.dispatch(sessionActions.setSearchSessionId(S));
    for (const r of RUN.slice(0, 3)) store.dispatch(chatActions.addMessage({ data: r }));
    const status = () => {
      const state = store.getState();
      return [chatSelectors.getTaskStatus(state), chatSelectors.getTaskStart(state), shouldShowStopButton(true, chatSelectors.getCurrentRound(state))];
    };
    expect(status()).toEqual([TaskStatus.IN_PROGRESS, true, true]);
    store.dispatch(chatActions.settleRound({ sessionId: S, runId: 'root' }));
    expect(status()).toEqual([TaskStatus.COMPLETED, false, false]);
    store.dispatch(chatActions.addMessage({ data: RUN[3] }));
    expect(status()).toEqual([TaskStatus.IN_PROGRESS, true, true]);
    store.dispatch(chatActions.addMessage({ data: RUN[7] }));
    store.dispatch(chatActions.settleRound({ sessionId: S }));
    expect(chatSelectors.getCurrentRound(store.getState())?.settled).toBeFalsy();
  });
});

describe('selectors and queries', () => {
  function storeAt(pathname: string) {
    const { store } = createAppStore();
    store.dispatch(setLocation({ pathname }));
    store.dispatch(sessionActions.setSearchSessionId(S));
    return store;
  }

  it('lists rounds only for the exact pathname asked for', () => {
    const path = `/app/search/${S}`;
    const store = storeAt(path);
    store.dispatch(chatActions.addMessage({ data: RUN[0] }));
    expect(chatSelectors.getAllRounds(path)(store.getState())).toHaveLength(1);
    expect(chatSelectors.getAllRounds('/search')(store.getState())).toHaveLength(0);
    expect(chatSelectors.getAllRounds('/search')(store.getState())).toBe(chatSelectors.getAllRounds('/x')(store.getState()));
  });

  it('counts jobs, finds ends, marks votes and clears the root end for more results', () => {
    const store = storeAt(`/app/search/${S}`);
    for (const r of RUN) store.dispatch(chatActions.addMessage({ data: r }));
    const state = () => store.getState();
    expect(chatSelectors.getJobCounts(state())).toEqual({ total: 3, completed: 3 });
    expect(chatSelectors.findNodeHasEndByRunId(state(), 'v1')?.runId).toBe('v1');
    store.dispatch(chatActions.setVoted({ session_id: S, root_id: 'root', run_id: 'v1', vote: -1 }));
    expect(chatSelectors.findNodeHasEndByRunId(state(), 'v1')?.end?.vote).toBe(-1);
    store.dispatch(chatActions.delMxAgentEnd({ sessionId: S, runId: 'root' }));
    expect(chatSelectors.getTaskStatus(state())).toBe(TaskStatus.IN_PROGRESS);
    expect(chatSelectors.getCurrentMxAgentStart(state())?.run_id).toBe('root');
  });

  it('a cancelled round answers its root for any run id', () => {
    const state = live([ev('onAgentStart', 'root'), ev('onAgentStart', 'a', 'root'), ev('onAgentCancel', 'root')]);
    expect(findRoundHasEndByRunId(rounds(state)[0], 'a')?.runId).toBe('root');
    expect(findRoundHasEndByRunId(rounds(state)[0], null)).toBeNull();
  });

  it('typed questions become human rounds only in the desktop', () => {
    const ask = (s?: ChatState) => chatReducer(s, chatActions.sendMessage({ sessionId: S, message: 'q' }));
    expect(ask().chatSessions).toEqual({});
    installFakeBridge(() => null);
    expect(rounds(ask())[0]).toMatchObject({ humanMessage: 'q', isActive: true, rootNode: { runId: '' } });
  });

  it('the error list only for stream rounds', () => {
    const store = storeAt(`/app/search/${S}`);
    store.dispatch(chatActions.addMessage({ data: RUN[0] }));
    expect(chatSelectors.errorMessage(store.getState())).toBeUndefined();
    store.dispatch(chatActions.updatePendingMessage({ data: { uuid: S, run_id: 'r2' } }));
    expect(chatSelectors.errorMessage(store.getState())).toBeNull();
    store.dispatch(chatActions.addMessage({ data: ev('onAgentError', 'x', 'r2') }));
    expect(chatSelectors.errorMessage(store.getState())?.map((n) => n.runId)).toEqual(['x']);
  });
});
