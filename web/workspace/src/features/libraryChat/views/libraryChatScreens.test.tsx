import { configureStore, type Middleware } from '@reduxjs/toolkit';
import { act, configure, fireEvent, render, renderHook, screen, waitFor } from '@testing-library/react';
import { Route, Routes, useLocation, useNavigate, type NavigateFunction } from 'react-router-dom';
import { afterEach, describe, expect, it, vi } from 'vitest';

import i18n from '../../../i18n';
import { EVENT_BUS_KEY, getGlobalEventBus } from '../../../lib/eventBus';
import { useLocationSync } from '../../../app/layouts/SideBarLayout';
import { pageFrame } from '../../../test/pageFrame';
import { rootReducer } from '../../../app/store/createAppStore';
import { useServiceFixtures } from '../../../test/service';
import { createSignedInStore } from '../../../test/localStore';
import { useLibraryChat } from '../hooks/useLibraryChat';
import { libraryChatActions, libraryChatSelectors } from '../libraryChatSlice';
import { AppChat } from './AppChat';
import { LibraryChatSession } from './LibraryChatSession';

const service = useServiceFixtures();
// Dialogs and streams take longer than the default second to settle on a busy machine.
configure({ asyncUtilTimeout: 10_000 });
const SESSION = '7c1e9b2a-4d3f-4e5a-8b6c-1a2b3c4d5e6f';

afterEach(() => {
  vi.restoreAllMocks();
  localStorage.clear();
});

type Store = ReturnType<typeof createSignedInStore>;
let shownPath = '';

function PathProbe() {
  shownPath = useLocation().pathname;
  useLocationSync();
  return null;
}

const frame = (store: Store, path: string) => pageFrame(store, path, <PathProbe />);

function renderChat(store: Store, path: string) {
  render(
    <Routes>
      <Route path="/app/chat" element={<AppChat />} />
      <Route path="/app/chat/:uuid" element={<AppChat />} />
    </Routes>,
    { wrapper: frame(store, path) },
  );
}

const requestsTo = (path: string) => service.requests.filter((r) => r.url.pathname.endsWith(path));
const rounds = (store: Store) => store.getState().libraryChat.chatSessions[SESSION]?.rounds ?? [];

async function ask(question: string) {
  fireEvent.change(screen.getByRole('textbox', { name: 'Type your question...' }), { target: { value: question } });
  fireEvent.click(screen.getByRole('button', { name: 'Send' }));
}

describe('the library chat page', () => {
  it('asks a visitor to sign in', () => {
    renderChat(createSignedInStore(null), '/app/chat');
    expect(screen.getByText('Sign in to Chat with Your Own Library')).toBeTruthy();
  });

  it.each([
    ['library-chat-completion', 'Attention weighs every token.'],
    ['library-chat-completion-no-done', 'Attention '],
  ])('a first question creates the session, opens it and streams %s into its rounds', async (stream, content) => {
    service.answerWithFixture('library-chat-session-new');
    service.answerWithFixture(stream);
    const store = createSignedInStore();
    renderChat(store, '/app/chat');
    expect(store.getState().libraryChat.modesX.noSession['/app/chat']).toBe('knowledge');
    await ask('  What does attention do?  ');
    await waitFor(() => expect(screen.getByRole('button', { name: 'Send' })).toBeTruthy());
    await waitFor(() => expect(rounds(store).map((r) => r.id.split('_').pop())).toEqual(['human', 'stream']));

    expect(shownPath).toBe(`/app/chat/${SESSION}`);
    expect(JSON.parse(requestsTo('/kb/chat/session/new')[0].body)).toEqual({ team_id: '', category: 'chat' });
    expect(JSON.parse(requestsTo('/kb/chat/completions')[0].body)).toMatchObject({
      message: 'What does attention do?',
      session_id: SESSION,
      search_kb: true,
      stream: true,
    });
    expect(requestsTo('/kb/chat/history')).toHaveLength(0);
    const [human, answer] = rounds(store);
    expect(human.humanMessage).toBe('What does attention do?');
    expect(answer.rootNode.runId).toBe('lc-root');
    expect(answer.rootNode.children[0].stream?.data?.content).toBe(content);
    expect(answer.rootNode.end?.name).toBe('mx_agent');
    // Without "[DONE]" the page closes the round itself with an end record of its own.
    expect(answer.rootNode.end?.event).toBe('onAgentEnd');
    expect(store.getState().libraryChat.modesX.normal[SESSION]).toBe('knowledge');
    expect(store.getState().session.chatSession?.[0]).toMatchObject({ uuid: SESSION, name: 'What does attention do?' });
    expect(libraryChatSelectors.getTaskStart(store.getState())).toBe(false);
  });

  it.each([
    ['a control character is refused', 'a\u0007b', true],
    ['a zero-width-free text is let through', 'attention\tand\nmore', false],
  ])('the question box guards its input: %s', (_name, data, refused) => {
    renderChat(createSignedInStore(), '/app/chat');
    const field = screen.getByRole('textbox', { name: 'Type your question...' });
    const event = new InputEvent('beforeinput', { data, inputType: 'insertText', cancelable: true, bubbles: true });
    field.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(refused);
  });

  it.each([
    ['en', 'Type your question...', 'Send', 'Failed to create the chat session'],
    ['zh', '输入你的问题...', '发送', '创建聊天会话失败'],
  ])('a refused session sends nothing and says so (%s)', async (language, field, send, text) => {
    await i18n.changeLanguage(language);
    try {
      service.answerWithFixture('library-chat-session-new-failed');
      const store = createSignedInStore();
      renderChat(store, '/app/chat');
      fireEvent.change(screen.getByRole('textbox', { name: field }), { target: { value: 'Anything' } });
      fireEvent.click(screen.getByRole('button', { name: send }));
      expect(await screen.findByText(text)).toBeTruthy();
      expect(requestsTo('/kb/chat/completions')).toHaveLength(0);
      expect(shownPath).toBe('/app/chat');
    } finally {
      await i18n.changeLanguage('en');
    }
  });

  it('an opened session gets its stored rounds once', async () => {
    service.answerWithFixture('library-chat-history');
    const store = createSignedInStore();
    renderChat(store, `/app/chat/${SESSION}`);
    await waitFor(() => expect(rounds(store)).toHaveLength(1));
    expect(JSON.parse(requestsTo('/kb/chat/history')[0].body)).toEqual({ session_id: SESSION, page: 1, page_size: 20 });
    expect(rounds(store)[0].id).toMatch(/history$/);
    expect(store.getState().session.chat_session_id).toBe(SESSION);
  });
});

describe('stored rounds', () => {
  it('a history of several rounds shows each round once, and coming back to the session asks nothing more', async () => {
    service.answerWithFixture('library-chat-history-rounds');
    const store = createSignedInStore();
    let go: NavigateFunction = () => undefined;
    function Navigator() {
      go = useNavigate();
      return null;
    }
    render(
      <>
        <Navigator />
        <Routes>
          <Route path="/app/chat" element={<AppChat />} />
          <Route path="/app/chat/:uuid" element={<AppChat />} />
        </Routes>
      </>,
      { wrapper: frame(store, `/app/chat/${SESSION}`) },
    );
    const answers = ['The first stored answer.', 'The second stored answer.', 'The third stored answer.'];
    await waitFor(() => expect(rounds(store).map((round) => round.rootNode.runId)).toEqual(['lh-root-1', 'lh-root-2', 'lh-root-3']));
    for (const answer of answers) expect(await screen.findAllByText(answer)).toHaveLength(1);
    act(() => go('/app/chat'));
    await waitFor(() => expect(shownPath).toBe('/app/chat'));
    act(() => go(`/app/chat/${SESSION}`));
    await waitFor(() => expect(shownPath).toBe(`/app/chat/${SESSION}`));
    for (const answer of answers) expect(await screen.findAllByText(answer)).toHaveLength(1);
    expect(requestsTo('/kb/chat/history')).toHaveLength(1);
    expect(rounds(store)).toHaveLength(3);
  });
});

describe('the empty-library tip', () => {
  it.each([
    ['an empty library', 'scholar-indexed-count-empty', true],
    ['a library with papers', 'indexed-count', false],
    ['a count that failed', 'indexed-count-failed', false],
  ])('%s: shown %s', async (_name, fixture, shown) => {
    service.answerWithFixture(fixture);
    // The store records when the count's request has settled, so an absent tip is a decided one.
    const settled: string[] = [];
    const recorder: Middleware = () => (next) => (action) => {
      const type = String((action as { type?: unknown }).type ?? '');
      if (type.startsWith('collection/getIndexCount/') && !type.endsWith('/pending')) settled.push(type);
      return next(action);
    };
    const store = configureStore({
      reducer: rootReducer,
      preloadedState: { user: { user: { user_id: 'u1', team_id: 't1' }, visitor: null, showProfile: false } } as never,
      middleware: (getDefault) => getDefault({ serializableCheck: false }).concat(recorder),
    }) as unknown as Store;
    renderChat(store, '/app/chat');
    await waitFor(() => expect(settled).toHaveLength(1));
    expect(requestsTo('/kb/libraries/indexed_count')).toHaveLength(1);
    const tip = () => screen.queryByText(/Your library is empty/);
    if (shown) {
      expect(await screen.findByRole('link', { name: 'My Library' })).toHaveAttribute('href', '/app/library');
      expect(tip()).not.toBeNull();
    } else {
      await act(async () => undefined);
      expect(tip()).toBeNull();
    }
  });
});

describe('stopping an answer', () => {
  function running(store: Store) {
    store.dispatch(libraryChatActions.sendMessage({ sessionId: SESSION, message: 'q' }));
    store.dispatch(
      libraryChatActions.addMessage({
        data: JSON.stringify({ event: 'onAgentStart', name: 'mx_agent', run_id: 'lc-root', session_uuid: SESSION, data: {} }),
      }),
    );
  }

  it.each([
    ['library-chat-break', true],
    ['library-chat-break-failed', false],
  ])('with %s the round ends: %s', async (fixture, ended) => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    service.answerWithFixture(fixture);
    const store = createSignedInStore();
    store.dispatch({ type: 'session/setChatSessionId', payload: SESSION });
    running(store);
    const { result } = renderHook(() => useLibraryChat(SESSION), { wrapper: frame(store, `/app/chat/${SESSION}`) });
    await waitFor(() => expect(libraryChatSelectors.getTaskStart(store.getState())).toBe(true));
    await act(() => result.current.stop());
    expect(JSON.parse(requestsTo('/kb/chat/completion/break')[0].body)).toEqual({ chat_id: 'lc-root' });
    expect(!!rounds(store)[1].rootNode.end).toBe(ended);
    if (!ended) expect(await screen.findByText('Failed to stop the chat')).toBeTruthy();
  });
});

describe('the library chat sessions of the sidebar', () => {
  function renderList(store: Store) {
    render(<LibraryChatSession />, { wrapper: frame(store, '/app/chat') });
  }

  it('loads the chat sessions, highlights the open one and opens a row on the Q&A page', async () => {
    service.answerWithFixture('shell-chat-sessions');
    const store = createSignedInStore();
    store.dispatch({ type: 'session/setChatSessionId', payload: '8c3f5d1b-6e40-4f91-8da2-50be4b7f9d23' });
    renderList(store);
    const rows = await screen.findAllByRole('listitem');
    expect(rows.map((row) => row.textContent)).toEqual(['lit review chat', i18n.t('chat.unnamedSession')]);
    expect(rows.map((row) => row.getAttribute('aria-current'))).toEqual(['true', null]);
    expect(JSON.parse(requestsTo('/kb/chat/sessions/list')[0].body)).toMatchObject({ team_id: '', category: ['chat'] });
    fireEvent.click(rows[1]);
    expect(shownPath).toBe('/app/scholar-qa/9d406e2c-7f51-4a02-9eb3-61cf5c80ae34');
    expect(store.getState().session.chat_session_id).toBe('9d406e2c-7f51-4a02-9eb3-61cf5c80ae34');
  });

  it.each([
    ['Rename', EVENT_BUS_KEY.editSession],
    ['Delete', EVENT_BUS_KEY.deleteSession],
  ])('%s in a row menu asks the session dialogs', async (label, event) => {
    service.answerWithFixture('shell-chat-sessions');
    const heard = vi.fn();
    const subscription = getGlobalEventBus().subscribe(event, heard);
    renderList(createSignedInStore());
    const [menu] = await screen.findAllByRole('button', { name: 'Session actions' });
    fireEvent.click(menu);
    fireEvent.click(await screen.findByText(label));
    expect(heard).toHaveBeenCalledWith(expect.objectContaining({ uuid: '8c3f5d1b-6e40-4f91-8da2-50be4b7f9d23' }));
    expect(shownPath).toBe('/app/chat');
    subscription.unsubscribe();
  });

  it('shows nothing and loads nothing for a visitor', () => {
    renderList(createSignedInStore(null));
    expect(screen.queryAllByRole('listitem')).toHaveLength(0);
    expect(service.requests).toHaveLength(0);
  });
});
