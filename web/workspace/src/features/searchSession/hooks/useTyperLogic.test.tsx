import '../../../i18n';

import { act, configure, render, waitFor } from '@testing-library/react';
import { message } from 'antd';
import { Provider } from 'react-redux';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router-dom';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { createAppStore } from '../../../app/store/createAppStore';
import { useServiceFixtures } from '../../../test/service';
import { NEW_SESSION_PLACEHOLDER_ID } from '../../../entities/chat';
import { answerWith, DEEP_SESSION } from '../../../test/namedFixtures';
import { signInLogto, userActions } from '../../../entities/user';
import { useTyperLogic, type TyperOptions } from './useTyperLogic';

configure({ asyncUtilTimeout: 10_000 });

vi.mock('../../search/analytics', () => ({ captureEvent: vi.fn() }));
vi.mock('../../../entities/user/signIn', () => ({ signInLogto: vi.fn(() => Promise.resolve()) }));

const service = useServiceFixtures();

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  answerWith(service, 'search/session/new', 'search-session-new');
  answerWith(service, 'search/completions', 'search-no-done');
  answerWith(service, 'search/history', 'search-history-empty');
});
afterEach(() => {
  vi.restoreAllMocks();
  vi.mocked(signInLogto).mockClear();
});

type Typer = ReturnType<typeof useTyperLogic> & { path: string };

function mount(options: TyperOptions & { signedIn?: boolean; path?: string } = {}) {
  const { store } = createAppStore();
  if (options.signedIn !== false) store.dispatch(userActions.setUser({ sub: 'u1', name: 'Reader' }));
  const probe = { current: null as unknown as Typer };
  function Page() {
    const location = useLocation();
    probe.current = { ...useTyperLogic(options), path: location.pathname };
    return null;
  }
  render(
    <Provider store={store}>
      <MemoryRouter initialEntries={[options.path ?? '/app/search/5f0c2a8e-3b1d-4c6e-9a7f-000000000001']}>
        <Routes>
          <Route path="/app/search/:uuid" element={<Page />} />
          <Route path="/app/search/:uuid/:slug" element={<Page />} />
        </Routes>
      </MemoryRouter>
    </Provider>,
  );
  return { store, probe };
}

const creations = () => service.requests.filter((r) => r.url.pathname.endsWith('/search/session/new'));
const completions = () => service.requests.filter((r) => r.url.pathname.endsWith('/search/completions'));

const key = (name: string, extra: Partial<{ shiftKey: boolean; isComposing: boolean }> = {}) => ({
  key: name,
  shiftKey: !!extra.shiftKey,
  preventDefault: vi.fn(),
  nativeEvent: { isComposing: !!extra.isComposing },
});

type Step = (typer: Typer) => void;
const type = (text: string): Step => (typer) => typer.setInputValue(text);
const enter: Step = (typer) => typer.handleKeyDown(key('Enter') as never);
const shiftEnter: Step = (typer) => typer.handleKeyDown(key('Enter', { shiftKey: true }) as never);
const composeEnd: Step = (typer) => typer.handleComposition({ type: 'compositionend' } as never);
const composeStart: Step = (typer) => typer.handleComposition({ type: 'compositionstart' } as never);
const click: Step = (typer) => void typer.handleButtonClick();

describe('useTyperLogic: what reaches the service', () => {
  it.each<[string, number, Step[], TyperOptions?]>([
    ['only spaces by Enter', 0, [type('   '), enter]],
    ['only spaces by the button', 0, [type('  \n '), click]],
    ['Shift+Enter', 0, [type('graph networks'), shiftEnter]],
    ['Enter while composing', 0, [type('图神经网络'), composeStart, enter]],
    ['Enter right after composition ends', 0, [type('图神经网络'), composeStart, composeEnd, enter]],
    ['Enter or the button with a collection chip', 0, [type('graph networks'), enter, click], { collectionChip: 'arxiv' }],
    ['two Enters within five seconds', 1, [type('graph networks'), enter, enter]],
    ['two button presses within five seconds', 1, [type('graph networks'), click, click]],
  ])('%s creates %i session(s)', async (_name, count, steps, options) => {
    const { probe } = mount(options);
    for (const step of steps) act(() => step(probe.current));
    await waitFor(() => expect(creations()).toHaveLength(count));
    if (count === 0) {
      // Let any stray request settle before deciding nothing was sent.
      await act(async () => await Promise.resolve());
      expect(creations()).toHaveLength(0);
    }
  });

  it('sends a new deep search: session, question, address and stream request', async () => {
    const { probe, store } = mount();
    act(() => probe.current.setInputValue('  graph networks  '));
    act(() => probe.current.handleKeyDown(key('Enter') as never));
    await waitFor(() => expect(probe.current.path).toBe(`/app/search/${DEEP_SESSION}`));
    expect(JSON.parse(creations()[0].body)).toEqual({ category: 'search', title: '  graph networks  ' });
    await waitFor(() => expect(completions()).toHaveLength(1));
    const body = JSON.parse(completions()[0].body);
    expect(body).toMatchObject({ message: '  graph networks  ', session_id: DEEP_SESSION });
    expect(body).toMatchObject({ stream: false, search_scholar: true, slow_search: true, limit: 20, offset: 0 });
    expect(store.getState().session.searchSessions?.[0]).toMatchObject({ uuid: DEEP_SESSION });
    expect(store.getState().chat.newSessionLoading[NEW_SESSION_PLACEHOLDER_ID]).toBeUndefined();
  });

  it('starts sign-in instead when signed out', async () => {
    const { probe } = mount({ signedIn: false });
    act(() => probe.current.setInputValue('graph networks'));
    act(() => void probe.current.handleButtonClick());
    await waitFor(() => expect(signInLogto).toHaveBeenCalledTimes(1));
    expect(creations()).toHaveLength(0);
  });

  it.each([
    ['cannot be created', 'search-session-new-failed'],
    ['is created without its id', 'search-session-new-without-id'],
  ])('keeps the text and shows the failure when the session %s', async (_case, fixture) => {
    answerWith(service, 'search/session/new', fixture);
    // Not shown: a real notice closes on a timer that can outlive this file's page environment.
    const error = vi.spyOn(message, 'error').mockImplementation(() => undefined as never);
    const { probe, store } = mount();
    act(() => probe.current.setInputValue('graph networks'));
    act(() => probe.current.handleKeyDown(key('Enter') as never));
    await waitFor(() => expect(error).toHaveBeenCalledWith('Failed to create search session'));
    expect(probe.current.inputValue).toBe('graph networks');
    expect(probe.current.path).toBe('/app/search/5f0c2a8e-3b1d-4c6e-9a7f-000000000001');
    expect(store.getState().chat.newSessionLoading).toEqual({});
  });
});
