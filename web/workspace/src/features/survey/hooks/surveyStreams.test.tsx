import { act, renderHook, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { Provider } from 'react-redux';
import { describe, expect, it, vi } from 'vitest';

import { createAppStore } from '../../../app/store/createAppStore';
import { pickFixture } from '../../../test/pickFixture';
import { useServiceFixtures } from '../../../test/service';
import { surveyChatActions } from '../surveyChatSlice';
import { useSseSurvey } from './useSseSurvey';
import { useSseSurveyHistory } from './useSseSurveyHistory';

const service = useServiceFixtures();
const R = 'd7e8f9a0-1b2c-4d3e-8f4a-5b6c7d8e9f01';

function mount<T>(hook: () => T) {
  const { store } = createAppStore();
  const wrapper = ({ children }: { children: ReactNode }) => <Provider store={store}>{children}</Provider>;
  return { store, ...renderHook(hook, { wrapper }) };
}

describe('review streams', () => {
  it.each([
    ['a full run', 'survey-full-run', true],
    ['a stream that ends without its done notice', 'survey-no-done', false],
  ])('%s clears the loading state', async (_label, fixture, filled) => {
    vi.spyOn(console, 'log').mockImplementation(() => undefined);
    pickFixture(service, fixture);
    const { result, store } = mount(() => useSseSurvey());
    const add = vi.spyOn(surveyChatActions, 'addMessage');
    await act(() => result.current.sendRequest({ survey_session_id: R, taxonomy_only: false, top_n: 9, lang: 'en', posthogEventType: 'survey' }));
    expect(result.current.isLoading).toBe(false);
    const request = service.requests.find((r) => r.url.pathname.endsWith('/search/survey/v2'))!;
    expect(request.headers['x-billing']).toBe('ai_survey');
    expect(JSON.parse(request.body)).toEqual({ survey_session_id: R, taxonomy_only: false, top_n: 9, lang: 'en' });
    // "[PENDING]:" and "[DONE]:" records never reach the slice.
    for (const [payload] of add.mock.calls) expect(JSON.stringify(payload)).not.toMatch(/PENDING|DONE/);
    expect(!!store.getState().surveyChat.surveySessions[R]).toBe(filled);
  });

  it('a replay adds its history list to the requested session', async () => {
    pickFixture(service, 'survey-replay');
    const { result, store } = mount(() => useSseSurveyHistory());
    await act(() => result.current.sendHistoryRequest({ survey_session_id: 'asked-for', survey_root_id: 'sv-root' }));
    await waitFor(() => expect(result.current.isLoading).toBe(false));
    expect(store.getState().surveyChat.surveySessions['asked-for']?.rounds).toHaveLength(1);
    expect(JSON.parse(service.requests.find((r) => r.url.pathname.endsWith('/refresh'))!.body)).toEqual({ survey_session_id: 'asked-for', survey_root_id: 'sv-root' });
  });
});
