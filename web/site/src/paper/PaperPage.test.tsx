import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { describe, expect, it, vi } from 'vitest';

import { SERVICE_BASE, useServiceFixtures } from '@workspace/test/service';

import { SiteProviders } from '../components/SiteProviders';
import { PaperPage } from './PaperPage';

const navigation = vi.hoisted(() => ({ query: '' }));
vi.mock('next/navigation', () => ({
  usePathname: () => '/en/paper',
  useSearchParams: () => new URLSearchParams(navigation.query),
  useRouter: () => ({ push: vi.fn() }),
}));

const service = useServiceFixtures();

function renderPaper(query: string) {
  navigation.query = query;
  return render(
    <SiteProviders>
      <PaperPage />
    </SiteProviders>,
  );
}

const OPEN_PATH = '/api/v1/community/paper/read-page/open';

describe('the paper page', () => {
  it('asks for the verified feed paper and shows its quick read', async () => {
    renderPaper('vyd=12&pid=3');
    expect(await screen.findByRole('heading', { level: 1, name: 'Sparse Attention for Long-Document Retrieval' })).toBeTruthy();
    const open = service.requests.find((request) => request.url.pathname === OPEN_PATH);
    expect(JSON.parse(open?.body ?? '{}')).toEqual({ verify_id: 12, source: 'feed' });
    expect(screen.getByText('Lena Okafor, Wei Zhang, Marta Ruiz · ACL · 2024')).toBeTruthy();
    expect(screen.getByText(/sparse attention pattern lets a retriever/)).toBeTruthy();
    expect(screen.getByRole('link', { name: 'Open PDF' }).getAttribute('href')).toBe('https://arxiv.org/pdf/2401.01234');
    expect(screen.getByRole('link', { name: 'Tessarka' }).getAttribute('href')).toBe('/app/search');
    expect(screen.getByText('Releases code')).toBeTruthy();
    expect(await screen.findByRole('link', { name: 'Attention Is All You Need' })).toBeTruthy();
    const references = service.requests.find((request) => request.url.pathname.endsWith('/community/paper/references'));
    expect(JSON.parse(references?.body ?? '{}')).toEqual({ paper_id: 1024, source: 'feed' });
  });

  it('its tools: "Cite" asks the citation formats for the paper and lists them; the citing count beside it', async () => {
    service.answerWithFixture('search-paper-cite');
    renderPaper('pid=3');
    const cite = await screen.findByRole('button', { name: 'Cite' }, { timeout: 10_000 });
    expect(screen.getByText('Cited By: 37')).toBeTruthy();
    fireEvent.click(cite);
    expect(await screen.findByText(/Author, A\. \(2024\)/, undefined, { timeout: 10_000 })).toBeTruthy();
    const asked = service.requests.filter((request) => request.url.pathname.endsWith('/search/paper/cite'));
    expect(asked.map((request) => JSON.parse(request.body))).toEqual([
      { paper_id: '1024', source: 'feed', title: 'Sparse Attention for Long-Document Retrieval' },
    ]);
  });

  it('without a parameter shows only the skeleton and asks nothing', async () => {
    const { container } = renderPaper('x=1');
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(container.querySelector('.paper-skeleton')).not.toBeNull();
    expect(service.requests).toEqual([]);
  });

  it.each([
    ['a JSON error', 'site-paper-open-error', 'Paper not found'],
  ])('shows the failure for %s', async (_name, fixture, message) => {
    service.server.use(
      http.post(`${SERVICE_BASE}${OPEN_PATH}`, async () => {
        const { fixtureByName } = await import('../../../../tests/fixtures/service/fixtures.mjs');
        const { body, status } = fixtureByName(fixture);
        return HttpResponse.json(body, { status });
      }),
    );
    renderPaper('pid=7');
    expect(await screen.findByText('Error loading paper')).toBeTruthy();
    expect(screen.getByText(message)).toBeTruthy();
  });

  it.each([
    ['invalid JSON', () => new HttpResponse('{"data": {"title": "x",', { status: 200, headers: { 'Content-Type': 'application/json' } }), 'The service sent an answer that could not be read.'],
    ['an HTML page', () => new HttpResponse('<!doctype html><p>portal</p>', { status: 200, headers: { 'Content-Type': 'text/html' } }), 'The service sent an answer that could not be read.'],
    ['no answer at all', () => HttpResponse.error(), 'The service could not be reached.'],
  ])('%s: a plain text (no parser words) and Retry asks again', async (_name, answer, text) => {
    let asked = 0;
    service.server.use(
      http.post(`${SERVICE_BASE}${OPEN_PATH}`, () => {
        asked += 1;
        return asked === 1 ? answer() : HttpResponse.json({ success: true, data: { title: 'Paper after retry' } });
      }),
    );
    renderPaper('pid=7');
    expect(await screen.findByText(text)).toBeTruthy();
    expect(document.querySelector('.paper-error')?.textContent).not.toMatch(/JSON|Unexpected token|position/);
    screen.getByRole('button', { name: 'Retry' }).click();
    await screen.findByRole('heading', { level: 1, name: 'Paper after retry' });
  });

  it('shows a plain failure text as it is', async () => {
    service.server.use(http.post(`${SERVICE_BASE}${OPEN_PATH}`, () => HttpResponse.json({ success: false, message: 'Quota used up' })));
    renderPaper('fpid=f-5');
    expect(await screen.findByText('Quota used up')).toBeTruthy();
  });

  it('opens no address that is not http(s)', async () => {
    service.server.use(
      http.post(`${SERVICE_BASE}${OPEN_PATH}`, async () => {
        const { fixtureByName } = await import('../../../../tests/fixtures/service/fixtures.mjs');
        return HttpResponse.json(fixtureByName('site-paper-open-unsafe-link').body);
      }),
    );
    renderPaper('rstd=q-1');
    await screen.findByRole('heading', { level: 1, name: 'A paper with a script link' });
    expect(screen.queryByRole('link', { name: 'Open PDF' })).toBeNull();
    expect(screen.getByRole('link', { name: 'View source' }).getAttribute('href')).toBe('https://example.org/paper');
  });

  it('a request still running when the page goes away shows nothing', async () => {
    let answer: ((value: Response) => void) | undefined;
    service.server.use(http.post(`${SERVICE_BASE}${OPEN_PATH}`, () => new Promise<Response>((resolve) => (answer = resolve))));
    const { unmount } = renderPaper('pid=7');
    await waitFor(() => expect(answer).toBeDefined());
    const errors = vi.spyOn(console, 'error');
    unmount();
    answer?.(HttpResponse.json({ error: { message: 'late' } }, { status: 500 }) as unknown as Response);
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(errors).not.toHaveBeenCalled();
    expect(screen.queryByText('Error loading paper')).toBeNull();
  });
});
