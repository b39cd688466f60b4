import '../../../i18n';
import '../../../shell/testing/polyfills';

import { configureStore } from '@reduxjs/toolkit';
import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { Provider } from 'react-redux';
import { MemoryRouter } from 'react-router-dom';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { rootReducer } from '../../../app/store/createAppStore';
import { createPersistenceMiddleware } from '../../../app/store/persistence';
import { useServiceFixtures } from '../../../test/service';
import type { SearchRound } from '../../../entities/chat';
import { answerWith } from '../../../test/namedFixtures';
import { signInLogto } from '../../../entities/user';
import { MORE_MENU_GUIDE_STORAGE_KEY } from '../../../store/storedKeys';
import { SearchTool } from './SearchTool';

vi.mock('../../search/analytics', () => ({ captureEvent: vi.fn() }));
vi.mock('../../../entities/user/signIn', () => ({ signInLogto: vi.fn(() => Promise.resolve()) }));

const service = useServiceFixtures();
const SESSION = '5f0c2a8e-3b1d-4c6e-9a7f-2d8b1e4c6a90';

beforeEach(() => {
  vi.spyOn(console, 'log').mockImplementation(() => undefined);
  answerWith(service, 'search/completion/shared', 'search-share');
  answerWith(service, 'search/issue/report', 'search-issue-report');
});
afterEach(() => {
  vi.restoreAllMocks();
  vi.mocked(signInLogto).mockClear();
});

const event = (name: string, runId: string, extra: Record<string, unknown> = {}) => ({
  event: name,
  name: extra.agent ?? 'mx_agent',
  run_id: runId,
  data: { action: 'x', content: '' },
  metadata: {},
  ...extra,
});

function round(completed: boolean): SearchRound {
  return {
    id: 'r_stream',
    createdAt: '',
    isActive: true,
    rootNode: {
      runId: 'root-1',
      depth: 0,
      start: event('onAgentStart', 'root-1') as never,
      end: completed ? (event('onAgentEnd', 'root-1') as never) : undefined,
      children: [
        {
          runId: 'exec-1',
          depth: 1,
          start: event('onAgentStart', 'exec-1', { agent: 'executor_agent' }) as never,
          end: event('onAgentEnd', 'exec-1', { agent: 'executor_agent' }) as never,
          children: [
            {
              runId: 'ver-1',
              depth: 2,
              children: [],
              start: event('onAgentStart', 'ver-1', { agent: 'verification' }) as never,
              end: event('onAgentEnd', 'ver-1', { agent: 'verification' }) as never,
            },
          ],
        },
      ],
    },
  };
}

function mount({ completed, registered, owner }: { completed: boolean; registered: boolean; owner: boolean }) {
  const initial = rootReducer(undefined, { type: 'test/init' });
  const store = configureStore({
    reducer: rootReducer,
    preloadedState: {
      ...initial,
      user: { ...initial.user, user: registered ? { sub: 'u1', name: 'Ada' } : null },
      route: { location: { pathname: `/app/search/${SESSION}` } },
      session: {
        ...initial.session,
        search_session_id: SESSION,
        searchSessions: [{ uuid: owner ? SESSION : 'someone-else', title: 'q', category: 'search' }],
      },
      chat: {
        ...initial.chat,
        chatSessions: { [SESSION]: { sessionId: SESSION, rounds: [round(completed)], currentRoundId: 'r_stream' } },
      },
    } as never,
    middleware: (getDefault) => getDefault({ serializableCheck: false }).concat(createPersistenceMiddleware()),
  });
  return render(
    <Provider store={store}>
      <MemoryRouter initialEntries={[`/app/search/${SESSION}`]}>
        <SearchTool />
      </MemoryRouter>
    </Provider>,
  );
}

const shares = () => service.requests.filter((r) => r.url.pathname.endsWith('/search/completion/shared'));

describe('share gating', () => {
  it.each([
    // completed, registered, owner -> enabled, outcome
    [true, true, true, true, 'share'],
    [true, true, false, true, 'nothing'],
    [true, false, true, true, 'sign-in'],
    [false, true, true, false, 'nothing'],
    [false, false, true, false, 'nothing'],
  ])('completed %s, registered %s, owner %s: enabled %s, click gives %s', async (completed, registered, owner, enabled, outcome) => {
    mount({ completed, registered, owner });
    const button = screen.getByRole('button', { name: 'Share' }) as HTMLButtonElement;
    expect(button.disabled).toBe(!enabled);
    fireEvent.click(button);
    fireEvent.click(button);
    if (outcome === 'share') await waitFor(() => expect(shares()).toHaveLength(1));
    if (outcome === 'sign-in') await waitFor(() => expect(signInLogto).toHaveBeenCalledTimes(1));
    if (outcome !== 'sign-in') expect(signInLogto).not.toHaveBeenCalled();
    if (outcome !== 'share') expect(shares()).toHaveLength(0);
  });
});

describe('more menu', () => {
  it('sends an issue report with the session and the last root once agreed', async () => {
    mount({ completed: true, registered: true, owner: true });
    fireEvent.click(screen.getByRole('button', { name: 'More' }));
    fireEvent.click(await screen.findByText('Issue Report'));
    expect(await screen.findByText(/Reporting issue means you agree/)).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'I Agree' }));
    await waitFor(() => {
      const sent = service.requests.filter((r) => r.url.pathname.endsWith('/search/issue/report'));
      expect(sent.map((r) => JSON.parse(r.body))).toEqual([{ session_id: SESSION, root_id: 'root-1' }]);
    });
  });

  it('shows the guide once per browser', () => {
    const first = mount({ completed: true, registered: true, owner: true });
    expect(window.localStorage.getItem(MORE_MENU_GUIDE_STORAGE_KEY)).toBe('1');
    expect(screen.getByText('More options here. Click to explore')).toBeTruthy();
    first.unmount();
    mount({ completed: true, registered: true, owner: true });
    expect(screen.queryByText('More options here. Click to explore')).toBeNull();
  });
});
