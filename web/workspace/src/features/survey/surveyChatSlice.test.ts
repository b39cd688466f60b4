import { afterEach, describe, expect, it, vi } from 'vitest';

import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import { createAppStore } from '../../app/store/createAppStore';
import { TaskStatus, selectPendingRuns, type SearchStreamEvent } from '../../entities/chat';
import { setLocation } from '../route';
import { fetchSessions } from '../../entities/session';
import { librarySurveyReducer } from './librarySurveySlice';
import { surveyChatActions } from './surveyChatSlice';
import { surveyChatSelectors, surveySessionIdFromPath } from './surveySelectors';
import { surveyActions, surveyReducer } from './surveySlice';
import { librarySurveyThunks } from './surveyThunks';

const S = 'b1e2c3d4-0000-4000-8000-000000000001';

afterEach(() => {
  vi.restoreAllMocks();
  localStorage.clear();
});

function ev(event: string, name: string, run: string, parent?: string, extra: Partial<SearchStreamEvent> = {}) {
  return {
    event,
    name,
    run_id: run,
    ...(parent ? { parent_id: parent } : {}),
    session_uuid: S,
    data: { content: '' },
    metadata: {},
    ...extra,
  } as SearchStreamEvent;
}

const asHistory = (record: SearchStreamEvent) => ({ metadata: record as unknown as Record<string, unknown> });

function storeOn(path = `/app/survey/${S}`) {
  const { store } = createAppStore();
  store.dispatch(setLocation({ pathname: path } as never));
  return store;
}

describe('review route ids', () => {
  it.each([
    ['/app/survey/abc', 'abc'],
    ['/app/survey/12/abc', 'abc'],
    ['/app/survey', null],
    ['/app/survey/1/2/3', null],
    ['/app/surveyx/abc', null],
    ['/app/library/survey/abc', null],
  ])('%s gives %s', (path, id) => {
    expect(surveySessionIdFromPath(path)).toBe(id);
  });
});

describe('surveyChat rounds', () => {
  it('keeps the last finished round current until the new run ends', () => {
    const store = storeOn();
    const add = (record: SearchStreamEvent) => store.dispatch(surveyChatActions.addMessage({ data: JSON.stringify(record) }));
    add(ev('onAgentStart', 'mx_agent', 'A'));
    add(ev('onAgentEnd', 'mx_agent', 'A'));
    expect(surveyChatSelectors.getCurrentRound(store.getState())?.rootNode.runId).toBe('A');
    add(ev('onAgentStart', 'mx_agent', 'B'));
    expect(surveyChatSelectors.getCurrentRound(store.getState())?.rootNode.runId).toBe('A');
    expect(surveyChatSelectors.getTaskStatus(store.getState())).toBe(TaskStatus.COMPLETED);
    add(ev('onAgentEnd', 'mx_agent', 'B'));
    expect(surveyChatSelectors.getCurrentRound(store.getState())?.rootNode.runId).toBe('B');
    const session = surveyChatSelectors.getCurrentSession(store.getState())!;
    expect(session.rounds[0].id).toMatch(/^round_\d+_[0-9a-z]{9}_history$/);
  });

  it.each([
    ['no rounds', [], TaskStatus.NOT_STARTED],
    ['a started run', [ev('onAgentStart', 'mx_agent', 'A')], TaskStatus.IN_PROGRESS],
    ['an ended run', [ev('onAgentStart', 'mx_agent', 'A'), ev('onAgentEnd', 'mx_agent', 'A')], TaskStatus.COMPLETED],
    ['an errored run', [ev('onAgentStart', 'mx_agent', 'A'), ev('onAgentError', 'mx_agent', 'A')], TaskStatus.COMPLETED],
  ])('status with %s', (_label, records, status) => {
    const store = storeOn();
    for (const record of records) store.dispatch(surveyChatActions.addMessage({ data: record }));
    expect(surveyChatSelectors.getTaskStatus(store.getState())).toBe(status);
  });

  it('drops unparsable text with a log line and keeps usage and collection fields', () => {
    const store = storeOn();
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    store.dispatch(surveyChatActions.addMessage({ data: '{not json' }));
    expect(error).toHaveBeenCalledWith('Failed to parse data string:', expect.anything());
    const meta = (usage: number, id: string) => ({
      metadata: { usage: { total_tokens: usage }, public_collection_id: id, public_collection_short_name: `s-${id}` },
    });
    store.dispatch(surveyChatActions.addMessage({ data: ev('onAgentStart', 'mx_agent', 'A', undefined, meta(10, 'c1')) }));
    store.dispatch(surveyChatActions.addMessage({ data: ev('onAgentStart', 'x', 'c', 'A', meta(5, 'c2')) }));
    const session = store.getState().surveyChat.surveySessions[S];
    expect(session.tokenUsage).toEqual({ total_tokens: 10 });
    expect(session.publicCollectionId).toBe('c1');
    expect(session.publicCollectionShortName).toBe('s-c1');
  });

  it('a history batch of a pending run leaves it in progress', () => {
    StorageTTL.set(STORAGE_KEYS.SESSION_TODO, { [S]: { run_id: 'A' } });
    const store = storeOn();
    store.dispatch(
      surveyChatActions.addHistoryMessages({
        messages: [[asHistory(ev('onAgentStart', 'mx_agent', 'A')), asHistory(ev('onAgentEnd', 'mx_agent', 'A'))]],
        pendingRuns: selectPendingRuns(store.getState()),
      }),
    );
    expect(surveyChatSelectors.getTaskStatus(store.getState())).toBe(TaskStatus.IN_PROGRESS);
  });

  it('restored records go to the requested session, else to the first record\'s', () => {
    const store = storeOn('/app/search/x');
    const items = [asHistory(ev('onAgentStart', 'mx_agent', 'A')), asHistory(ev('onAgentEnd', 'taxonomy_agent', 't', 'A'))];
    store.dispatch(surveyChatActions.addRestoreMessages({ messages: items, uuid: 'other' }));
    store.dispatch(surveyChatActions.addRestoreMessages({ messages: items }));
    store.dispatch(surveyChatActions.addRestoreMessages({ messages: [] }));
    const sessions = store.getState().surveyChat.surveySessions;
    expect(Object.keys(sessions).sort()).toEqual(['other', S].sort());
    expect(sessions.other.rounds[0].rootNode.children[0].end?.name).toBe('taxonomy_agent');
    store.dispatch(surveyChatActions.setCurrentSurveySessionId('other'));
    expect(surveyChatSelectors.getCurrentSession(store.getState())?.sessionId).toBe('other');
    store.dispatch(surveyChatActions.clearSurveySession({ sessionId: 'other' }));
    expect(surveyChatSelectors.getCurrentSession(store.getState())).toBeNull();
  });
});

describe('survey and librarySurvey slices', () => {
  it('clearSurvey empties the cached entries', () => {
    const state = { survey: { a: 1 }, loading: false, error: null, surveyUuid: 'u', markdown: { a: 'x' } };
    expect(surveyReducer(state, surveyActions.clearSurvey())).toMatchObject({ survey: {}, markdown: {}, surveyUuid: 'u' });
  });

  const list = [{ uuid: 'l1' }];
  it.each([
    ['runs pending', { type: librarySurveyThunks.getSessionRuns.pending.type }, 'loading', []],
    ['runs rejected', { type: librarySurveyThunks.getSessionRuns.rejected.type }, 'error', []],
    [
      'library review list',
      { type: fetchSessions.fulfilled.type, payload: { sessionList: list }, meta: { arg: { isLibraryChat: true, category: ['survey'] } } },
      'success',
      list,
    ],
    [
      'search list',
      { type: fetchSessions.fulfilled.type, payload: { sessionList: list }, meta: { arg: { category: ['survey'] } } },
      'success',
      [],
    ],
  ])('%s', (_label, action, status, sessions) => {
    const start = { librarySurveySessions: [], librarySurveyStatus: 'success' as const, listStatus: 'success' as const };
    const next = librarySurveyReducer(start, action as never);
    expect(next.librarySurveyStatus).toBe(status);
    expect(next.librarySurveySessions).toEqual(sessions);
  });
});
