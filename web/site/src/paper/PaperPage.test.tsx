import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { installDesktopWindowOpenBridge } from '@tessarka/common/desktop';
import { installFakeBridge, removeDesktopGlobals } from '@tessarka/common/desktop/testing';
import { SERVICE_BASE, useServiceFixtures } from '@tessarka/common/testing';

import { SiteProviders } from '../components/SiteProviders';
import { PaperPage } from './PaperPage';

const navigation = vi.hoisted(() => ({ query: '' }));
vi.mock('next/navigation', () => ({
  usePathname: () => '/en/paper',
  useSearchParams: () => new URLSearchParams(navigation.query),
  useRouter: () => ({ push: vi.fn() }),
}));

const service = useServiceFixtures();
// The whole page in jsdom is slow on a loaded machine: a limit for a hung test, not a speed target.
vi.setConfig({ testTimeout: 90_000 });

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

describe('the paper page of a signed-in user', () => {
  // A stored sign-in as the workspace leaves it; the token's claims name the user.
  const TOKEN = `e30.${btoa(JSON.stringify({ sub: 'u-42', name: 'Ada Reader' })).replace(/=+$/, '')}.sig`;
  afterEach(() => window.localStorage.clear());

  // Every text the page put into the document while it started, whether or not it stayed.
  function watchTexts() {
    const seen: string[] = [];
    const observer = new MutationObserver((records) => {
      for (const record of records) for (const node of record.addedNodes) seen.push(node.textContent ?? '');
    });
    observer.observe(document.body, { childList: true, subtree: true, characterData: true });
    return { seen, stop: () => observer.disconnect() };
  }

  it('shows the user by name in the header, and never the sign-in entries', async () => {
    window.localStorage.setItem('tsr_user_data', JSON.stringify({ value: { token: TOKEN, preferred_username: 'ada', email: 'ada@example.org' } }));
    const texts = watchTexts();
    const { container } = renderPaper('vyd=12');
    expect(screen.queryByRole('button', { name: 'Sign In' })).toBeNull();
    const user = await screen.findByRole('button', { name: 'ada' });
    expect(user.textContent).toBe('ada');
    expect(container.querySelector('.site-header .avatar-image')).not.toBeNull();
    await screen.findByRole('heading', { level: 1, name: 'Sparse Attention for Long-Document Retrieval' });
    texts.stop();
    expect(texts.seen.filter((text) => /Sign In|Sign Up/.test(text))).toEqual([]);
  });

  it('a visitor gets the sign-in entries', async () => {
    renderPaper('vyd=12');
    expect(await screen.findByRole('button', { name: 'Sign In' })).toBeTruthy();
    expect(document.querySelector('.site-avatar')).toBeNull();
  });
});

describe('the PDF or source button', () => {
  const PDF = 'https://arxiv.org/pdf/2401.01234';

  // The bridge has no uninstall: what it put on the document and the window goes after each case.
  const undo: (() => void)[] = [];
  afterEach(() => {
    undo.splice(0).forEach((step) => step());
    removeDesktopGlobals();
    vi.restoreAllMocks();
  });

  // Where the page runs: a pooled tab of the desktop (no window-open bridge), the workspace's own
  // web view (the bridge installed), or a browser.
  function place(where: 'pooled tab' | 'workspace view' | 'browser', refuse = false) {
    if (where === 'browser') return undefined;
    const fake = installFakeBridge((name) => {
      if (refuse && name === 'open_tab') throw new Error('No available preallocated tabs on Windows');
      return 7;
    });
    if (where === 'pooled tab') window.__TESSARKA_DESKTOP_DISABLE_WINDOW_OPEN_BRIDGE__ = true;
    const pageOpen = window.open;
    const listen = vi.spyOn(document, 'addEventListener');
    installDesktopWindowOpenBridge();
    const added = [...listen.mock.calls];
    listen.mockRestore();
    undo.push(() => {
      window.open = pageOpen;
      for (const [type, listener, options] of added) document.removeEventListener(type, listener, options);
    });
    return fake.invoke;
  }

  // Clicks the button and reports whether the page took the click from the link (jsdom would
  // otherwise leave the default to the link, which here means nothing).
  function click(name: string) {
    let prevented = false;
    window.addEventListener('click', (event) => (prevented = event.defaultPrevented), { once: true });
    fireEvent.click(screen.getByRole('link', { name }));
    return prevented;
  }

  it.each([
    ['in a pooled tab opens a tab of the shell', 'pooled tab', false, [PDF], [], true],
    ['in the workspace view opens one tab (the bridge takes the click)', 'workspace view', false, [PDF], [], true],
    ['when the shell refuses the tab falls back to a new window', 'pooled tab', true, [PDF], [[PDF, '_blank']], true],
    ['in a browser is left to the link and its new window', 'browser', false, [], [], false],
  ] as const)('"Open PDF" %s', async (_name, where, refuse, tabs, windows, taken) => {
    const invoke = place(where, refuse);
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const open = vi.spyOn(window, 'open').mockImplementation(() => null);
    renderPaper('vyd=12');
    await screen.findByRole('link', { name: 'Open PDF' });
    expect(click('Open PDF')).toBe(taken);
    await waitFor(() => expect(open.mock.calls).toEqual(windows));
    const opened = (invoke?.mock.calls ?? []).filter(([name]) => name === 'open_tab').map(([, args]) => args);
    expect(opened).toEqual(tabs.map((url) => ({ url })));
    expect(warn.mock.calls.length > 0).toBe(refuse);
  });

  it('"View source" of a paper without a PDF opens the source address in a tab', async () => {
    const invoke = place('pooled tab');
    const data = { id: 'rp-src', title: 'Only a source', pdf_url: 'ftp://example.org/a.pdf', url: 'https://example.org/abs/1' };
    service.server.use(http.post(`${SERVICE_BASE}${OPEN_PATH}`, () => HttpResponse.json({ success: true, data })));
    renderPaper('pid=7');
    await screen.findByRole('heading', { level: 1, name: 'Only a source' });
    expect(click('View source')).toBe(true);
    await waitFor(() => expect(invoke?.mock.calls).toContainEqual(['open_tab', { url: 'https://example.org/abs/1' }]));
  });
});
