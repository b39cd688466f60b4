// A deep-search run whose step texts nest thousands of levels deep: the session's step list and its
// "Advanced Search" dialog still open and show the text, with structure cut at the fixed depth.
import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { http } from 'msw';
import { beforeEach, describe, expect, it, vi } from 'vitest';

import { fixtureByName } from '../../../../../../tests/fixtures/service/fixtures.mjs';
import { renderPage } from '../../../test/renderPage';
import { SERVICE_BASE, fixtureResponse, useServiceFixtures } from '../../../test/service';
import { ChatStepBarType } from '../../taskAnalysis';
import { MAX_NESTING_DEPTH } from '../../../entities/markdown';
import { setLocation } from '../../route';
import { sessionActions } from '../../../entities/session';
import { VerifierList } from '../../verifier';
import { answerWith, DEEP_SESSION as S } from '../../../test/namedFixtures';
import { useSse } from './useSse';

vi.mock('../analytics', () => ({ captureEvent: vi.fn() }));
vi.mock('../../survey/views/Graph', () => ({ Graph: () => null }));

const service = useServiceFixtures();
const PATH = `/app/search/${S}`;

// Quotes, elements and emphasis brackets thousands deep, as a hostile or broken answer may hold.
const NESTED = `${'> '.repeat(3000)}${'<div>'.repeat(3000)}DEEP${'</div>'.repeat(3000)} ${'*['.repeat(2000)}x`;

// The recorded run with every agent step's text and criterion description carrying the nested text.
function nestedRun() {
  const run = fixtureByName('search-deep-run-cited') as { chunks: string[] };
  const chunks = run.chunks.map((chunk) => {
    const payload = chunk.startsWith('data: {') ? chunk.slice(6).trim() : null;
    if (!payload) return chunk;
    const event = JSON.parse(payload) as { name?: string; data?: { content?: unknown } };
    const content = event.data?.content;
    // The run's own records (its end, its usage) stay as recorded.
    if (event.name === 'mx_agent') return chunk;
    if (typeof content === 'string' && content) event.data!.content = `${content}\n\n${NESTED}`;
    if (content && typeof content === 'object') {
      for (const criterion of ((content as { metadata?: { criteria?: { description?: string }[] } }).metadata?.criteria ?? []))
        criterion.description = `${criterion.description ?? ''} ${NESTED}`;
    }
    return `data: ${JSON.stringify(event)}\n\n`;
  });
  return { ...run, chunks };
}

beforeEach(() => {
  vi.spyOn(console, 'log').mockImplementation(() => undefined);
  answerWith(service, 'search/history', 'search-history-empty');
  answerWith(service, 'search/sessions/list', 'search-sessions-list');
  service.server.use(http.post(`${SERVICE_BASE}/api/v1/search/completions`, () => fixtureResponse(nestedRun() as never)));
});

const deepest = (root: Element, selector: string) => {
  let most = 0;
  for (const element of root.querySelectorAll(selector)) {
    let depth = 0;
    for (let at: Element | null = element; at && at !== root; at = at.parentElement) if (at.matches(selector)) depth += 1;
    most = Math.max(most, depth);
  }
  return most;
};

describe('deeply nested step texts', () => {
  it('the step list and the "Advanced Search" dialog open and show the text', async () => {
    const sse = { current: null as unknown as ReturnType<typeof useSse> };
    function Probe() {
      sse.current = useSse();
      return (
        <>
          <ChatStepBarType />
          <VerifierList />
        </>
      );
    }
    const view = renderPage(<Probe />, { path: PATH, user: { sub: 'u-1' } });
    act(() => {
      view.store.dispatch(setLocation({ pathname: PATH } as never));
      view.store.dispatch(sessionActions.setSearchSessionId(S));
    });
    await act(() => sse.current.sendRequest('graph neural networks', { sessionId: S, metadata: {} }));
    expect(sse.current.isLoading).toBe(false);

    fireEvent.click(await screen.findByRole('button', { name: 'Show steps' }));
    fireEvent.click(screen.getByRole('button', { name: 'Advanced Search' }));
    const dialog = await screen.findByRole('dialog', { name: 'Advanced Search' });
    // The task details open with the run's steps; the conditions list holds the nested criteria.
    const details = within(dialog).getByRole('button', { name: /Task Execution Details/ });
    if (details.getAttribute('aria-expanded') !== 'true') fireEvent.click(details);
    fireEvent.click(await within(dialog).findByRole('button', { name: /Validating Criteria/ }));
    await waitFor(() => expect(dialog.textContent).toContain('DEEP'));
    expect(deepest(dialog, 'blockquote')).toBeLessThanOrEqual(MAX_NESTING_DEPTH);
    expect(deepest(dialog, 'div div')).toBeLessThanOrEqual(MAX_NESTING_DEPTH + 40);
  });
});
