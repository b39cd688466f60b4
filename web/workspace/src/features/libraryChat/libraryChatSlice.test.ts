import { describe, expect, it, vi } from 'vitest';

import { libraryChatActions, libraryChatReducer, libraryChatSelectors, type LibraryChatState } from './libraryChatSlice';

const S = 'a1b2c3d4-0000-4000-8000-000000000001';

const record = (event: string, run_id: string, extra: Record<string, unknown> = {}) => ({
  event,
  name: 'mx_agent',
  session_uuid: S,
  run_id,
  data: { action: '', content: '', metadata: {}, error: null },
  ...extra,
});

function run(...actions: ReturnType<(typeof libraryChatActions)[keyof typeof libraryChatActions]>[]) {
  return actions.reduce<LibraryChatState>((state, action) => libraryChatReducer(state, action), libraryChatReducer(undefined, { type: 'init' }));
}

const view = (libraryChat: LibraryChatState) => ({
  libraryChat,
  session: { chat_session_id: S, search_session_id: null } as never,
  route: { location: { pathname: `/app/chat/${S}` } },
});

const add = (data: unknown) => libraryChatActions.addMessage({ data: data as never });

describe('the library chat slice', () => {
  it('two stream pieces of one run are appended, with or without the piece mark', () => {
    const state = run(
      add(record('onAgentStart', 'r0')),
      add(record('onAgentStream', 'r1', { parent_id: 'r0', data: { content: 'Hel' } })),
      add(JSON.stringify(record('onAgentStream', 'r1', { parent_id: 'r0', data: { content: 'lo' }, metadata: { steam: true } }))),
    );
    const children = libraryChatSelectors.getCurrentRoundChildren(view(state));
    expect(children).toHaveLength(1);
    expect(children[0]).toMatchObject({ runId: 'r1', depth: 1, stream: { data: { content: 'Hello' }, metadata: { steam: true } } });
  });

  it('a root start with a known run id opens a second round', () => {
    const state = run(add(record('onAgentStart', 'r0')), add(record('onAgentEnd', 'r0')), add(record('onAgentStart', 'r0')));
    const rounds = libraryChatSelectors.getAllRounds('/app/chat')(view(state));
    expect(rounds.map((round) => [round.rootNode.runId, round.isActive])).toEqual([['r0', false], ['r0', true]]);
    expect(rounds[1].id).toMatch(/^round_\d+_[0-9a-z]{9}_stream$/);
    expect(libraryChatSelectors.getAllRounds('/app/search')(view(state))).toEqual([]);
  });

  it('break ends every open round and leaves an ended one alone', () => {
    const ended = record('onAgentEnd', 'r1', { name: 'mx_agent', created_at: 5 });
    const state = run(
      add(record('onAgentStart', 'r1')),
      add(ended),
      add(record('onAgentStart', 'r2', { task_id: 9 })),
      add(record('onAgentStart', 'r3')),
      libraryChatActions.break({ sessionId: S }),
    );
    const rounds = state.chatSessions[S].rounds;
    expect(rounds[0].rootNode.end).toEqual(ended);
    expect(rounds[1].rootNode.end).toMatchObject({ event: 'onAgentEnd', name: 'mx_agent', run_id: 'r2', task_id: 9 });
    expect(rounds[2].rootNode.end).toMatchObject({ event: 'onAgentEnd', run_id: 'r3' });
  });

  it.each([
    ['a pending line', '[PENDING]:{"uuid":"x"}'],
    ['a done line', '[DONE]:{}'],
    ['text that is not JSON', '{oops'],
  ])('%s changes nothing', (_name, line) => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const before = run(add(record('onAgentStart', 'r0')));
    expect(libraryChatReducer(before, add(line))).toBe(before);
  });

  it('after a question and before the root start the task counts as running', () => {
    const state = run(libraryChatActions.sendMessage({ sessionId: S, message: 'What did I save on GNNs?' }));
    expect(libraryChatSelectors.getTaskStart(view(state))).toBe(true);
    expect(libraryChatSelectors.getCurrentRound(view(state))).toMatchObject({ humanMessage: 'What did I save on GNNs?', isActive: true });
    const finished = libraryChatReducer(state, add(record('onAgentStart', 'r0')));
    const done = libraryChatReducer(finished, add(record('onAgentEnd', 'r0')));
    expect(libraryChatSelectors.getTaskStart(view(done))).toBe(false);
    expect(libraryChatSelectors.getJobCounts(view(done))).toEqual({ total: 1, completed: 1, current: 1 });
  });

  it('a repeated history import of several rounds changes nothing', () => {
    const item = (event: string, run_id: string, content: string, parent_id?: string) => ({
      metadata: { event, run_id, parent_id, session_uuid: S, session_id: 42, data: { content } },
    });
    const round = (root: string, answer: string) => [
      item('onAgentStart', root, ''),
      item('onAgentStream', `${root}-s`, answer, root),
      item('onAgentEnd', root, ''),
    ];
    const history = () => libraryChatActions.addHistoryMessages({ messages: [[...round('h0', 'first'), ...round('h1', 'second'), ...round('h2', 'third')]] });
    const once = run(history());
    expect(once.chatSessions[S].rounds).toHaveLength(3);
    const twice = libraryChatReducer(once, history());
    expect(twice).toEqual(once);
    expect(twice.chatSessions[S].rounds).toHaveLength(3);
    expect(twice.chatSessions[S].rounds.every((r) => /_history$/.test(r.id))).toBe(true);
    expect(libraryChatSelectors.getCurrentRoundChildren(view(twice))[0].stream?.data?.content).toBe('third');
    expect(twice.chatSessions[S].rounds[0].rootNode.start?.session_id).toBe('42');
  });

  it('modes are kept per session and before a session', () => {
    const state = run(libraryChatActions.setNormalMode({ [S]: 'knowledge' }), libraryChatActions.setNoSessionMode({ '/app/chat': 'knowledge' }));
    expect(libraryChatSelectors.getNormalMode(view(state))).toBe('knowledge');
    expect(libraryChatSelectors.getNoSessionMode(view(state))).toBe('knowledge');
  });
});
