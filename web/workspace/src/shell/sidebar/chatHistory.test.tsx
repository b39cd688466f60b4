import '../testing/polyfills';

import { waitFor } from '@testing-library/react';
import { http } from 'msw';
import { describe, expect, it } from 'vitest';

import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import { failOn } from '../../test/failureForms';
import { SERVICE_BASE, useServiceFixtures } from '../../test/service';
import { uuidToBase62 } from '../../utils/sessionId';
import { answerWith, renderShell } from '../../test/renderShell';
import { type ChatHistoryState, useChatHistory } from './useChatHistory';

const SESSION = '5f0c2a8e-3b1d-4c6e-9a7f-2d8b1e4c6a90';

// What the hook answered at each render.
let answers: ChatHistoryState[] = [];

function Loader() {
  answers.push(useChatHistory());
  return null;
}

describe('useChatHistory', () => {
  const service = useServiceFixtures();

  const state = (pathname: string, id: string | null) => ({
    route: { location: { pathname } },
    session: {
      chat_session_id: null,
      search_session_id: id,
      pdf_session_id: null,
      shared_session_id: null,
      chatSession: null,
      chatStatus: 'idle' as const,
      searchSessions: null,
      searchStatus: 'idle' as const,
    },
  });

  it.each<[string, string, string | null, boolean, string | null]>([
    ['a search session loads its first page', `/app/search/${SESSION}`, SESSION, false, SESSION],
    ['a base-62 id is decoded', `/app/search/${uuidToBase62(SESSION)}`, uuidToBase62(SESSION), false, SESSION],
    ['no id', '/app/search', null, false, null],
    ['the all-zero id', '/app/search', '00000000-0000-0000-0000-000000000000', false, null],
    ['a session with a pending stream', `/app/search/${SESSION}`, SESSION, true, null],
    ['the library, even with a current search session', '/app/library', SESSION, false, null],
  ])('%s', async (_name, path, id, pending, loaded) => {
    answerWith(service, 'post', 'search/history', 'shell-search-history');
    if (pending) StorageTTL.set(STORAGE_KEYS.SESSION_TODO, { [SESSION]: { uuid: SESSION } });
    const { actions } = renderShell(<Loader />, { path, state: state(path, id) as never });
    if (loaded) {
      await waitFor(() => expect(actions).toContain('chat/addHistoryMessages'));
      expect(JSON.parse(service.requests[0].body)).toEqual({ session_id: loaded, page: 1, page_size: 1 });
      expect(actions).toContain('chat/addSearchMetadata');
    } else {
      await new Promise((resolve) => setTimeout(resolve, 30));
      expect(service.requests).toHaveLength(0);
      expect(actions.filter((type) => type.startsWith('chat/fetchChatHistory'))).toHaveLength(0);
    }
  });

  it.each<[string, () => void, ChatHistoryState]>([
    ['loaded', () => answerWith(service, 'post', 'search/history', 'shell-search-history'), { loading: false, error: null }],
    [
      'failed: the rejection is the error',
      () => failOn(service, 'post', '/api/v1/search/history', 'failure-server-error'),
      // The error's message, and beside it the service's own message, status and code.
      {
        loading: false,
        error: {
          code: 'chatHistoryFailed',
          message: '{"code":500,"message":"store unavailable"}',
          serviceMessage: 'store unavailable',
          status: 500,
          serviceCode: 500,
          notice: expect.any(Number),
        },
      },
    ],
  ])('answers {loading, error}: %s', async (_name, arrange, settled) => {
    answers = [];
    let release!: () => void;
    const held = new Promise<void>((resolve) => {
      release = resolve;
    });
    arrange();
    // The answer is held until the hook has said it is loading.
    service.server.use(
      http.post(`${SERVICE_BASE}/api/v1/search/history`, async () => {
        await held;
        return undefined;
      }),
    );
    const path = `/app/search/${SESSION}`;
    renderShell(<Loader />, { path, state: state(path, SESSION) as never });
    await waitFor(() => expect(answers.at(-1)).toEqual({ loading: true, error: null }));
    release();
    await waitFor(() => expect(answers.at(-1)).toEqual(settled));
  });
});
