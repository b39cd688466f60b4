import { act, render } from '@testing-library/react';
import { Provider } from 'react-redux';
import { afterEach, expect, it, vi } from 'vitest';

import { userActions } from '../entities/user';
import { getAnalyticsClient } from '../lib/analytics';
import { createAppStore } from './store/createAppStore';
import { AppWithRedirectCheck } from './App';

const client = { register: vi.fn(), identify: vi.fn(), capture: vi.fn() };
vi.mock('../lib/analytics', () => ({ getAnalyticsClient: vi.fn(() => client), captureAnalyticsEvent: vi.fn() }));
// The root's own start is not what this test is about.
vi.mock('./hooks/useAppInitialization', () => ({
  useAppInitialization: () => ({ isInitialized: false }),
  useTokenRefreshTimer: () => undefined,
}));

afterEach(() => vi.clearAllMocks());

it('registers app_env once, and identifies the person whenever the user id is set', () => {
  vi.spyOn(console, 'log').mockImplementation(() => undefined);
  const { store } = createAppStore();
  render(
    <Provider store={store}>
      <AppWithRedirectCheck />
    </Provider>,
  );
  expect(client.register).toHaveBeenCalledWith({ app_env: 'prod' });
  expect(client.identify).not.toHaveBeenCalled();
  expect(client.capture).toHaveBeenCalledWith('person', {
    $set_once: { first_seen_at: expect.stringMatching(/^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/), org_id: undefined },
  });
  act(() => void store.dispatch(userActions.setUser({ user_id: 'u-42', org_id: 'org-3' })));
  expect(client.identify).toHaveBeenCalledWith('u-42');
  expect(client.capture).toHaveBeenLastCalledWith('person', { $set_once: expect.objectContaining({ org_id: 'org-3' }) });
  expect(client.register).toHaveBeenCalledTimes(1);
  expect(vi.mocked(getAnalyticsClient)).toHaveBeenCalled();
});
