import { describe, expect, it } from 'vitest';

import { createAppStore } from '../../app/store/createAppStore';
import { chatActions, type SearchStreamEvent } from '../../entities/chat';
import { setLocation } from '../route';
import { sessionActions } from '../../entities/session';
import { defaultSessionUi, tasksActions, tasksReducer, tasksSelectors } from './tasksSlice';

const S = '5f0c2a8e-3b1d-4c6e-9a7f-2d8b1e4c6a90';
const plan = { criteria: [{ name: 'c', description: 'd', type: 'content' }], search_queries: ['a'], original_query: 'q' };

describe('the search plan', () => {
  it('edits mark the plan dirty until they match the origin again; resets go back', () => {
    let state = tasksReducer(undefined, tasksActions.setOrigin(plan));
    state = tasksReducer(state, tasksActions.updateCurrent({ search_queries: ['a', 'b'] }));
    expect(state.isDirty).toBe(true);
    state = tasksReducer(state, tasksActions.updateCurrent({ search_queries: ['a'] }));
    expect(state.isDirty).toBe(false);
    state = tasksReducer(state, tasksActions.updateCurrent({ original_query: 'x' }));
    state = tasksReducer(state, tasksActions.cacheSession({ sessionId: 'r1' }));
    expect(state.sessionCache.r1).toEqual({ current: { ...plan, original_query: 'x' }, isDirty: true });
    state = tasksReducer(state, tasksActions.resetToOrigin());
    expect([state.current, state.isDirty]).toEqual([plan, false]);
  });

  it.each([
    ['no key changes nothing', { ui: { outerExpanded: false } }, undefined],
    ['booleans are taken, the rest kept', { sessionId: 'r1', ui: { outerExpanded: false, showAll: { tasks: 'no' } } }, { ...defaultSessionUi(), outerExpanded: false }],
  ])('session panel state: %s', (_name, payload, expected) => {
    const state = tasksReducer(undefined, tasksActions.updateSessionUi(payload as never));
    expect(state.sessionUiCache.r1).toEqual(expected);
  });

  it('reads the plan from the search step of the open round', () => {
    const { store } = createAppStore();
    store.dispatch(setLocation({ pathname: `/app/search/${S}` }));
    store.dispatch(sessionActions.setSearchSessionId(S));
    expect(tasksSelectors.getCurrentTask(store.getState())).toBeNull();
    const rec = (event: string, run: string, extra: Partial<SearchStreamEvent> = {}): SearchStreamEvent => ({
      event, run_id: run, session_uuid: S, metadata: {}, ...extra,
    });
    store.dispatch(chatActions.addMessage({ data: rec('onAgentStart', 'root', { name: 'mx_agent', metadata: { original_message: 'fallback' } }) }));
    store.dispatch(
      chatActions.addMessage({
        data: rec('onAgentEnd', 'sva', {
          name: 'search_verify_agent',
          parent_id: 'root',
          data: { content: { tasks: ['t1'], metadata: { criteria: plan.criteria } } },
          metadata: { original_message: 'asked' },
        }),
      }),
    );
    expect(tasksSelectors.getCurrentTask(store.getState())).toEqual({ criteria: plan.criteria, search_queries: ['t1'], original_query: 'asked' });
    expect(tasksSelectors.getSessionUi()(store.getState())).toEqual(defaultSessionUi());
  });
});
