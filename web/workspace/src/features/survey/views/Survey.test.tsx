import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { message } from 'antd';
import { saveAs } from 'file-saver';
import { http, HttpResponse } from 'msw';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import { fixtureByName } from '../../../../../../tests/fixtures/service/fixtures.mjs';

import { MAX_NESTING_DEPTH } from '../../../entities/markdown';
import i18n from '../../../i18n';
import { FAILURE_FORMS, failOn, type FailureForm } from '../../../test/failureForms';
import { pickFixture } from '../../../test/pickFixture';
import { renderPage } from '../../../test/renderPage';
import { SERVICE_BASE, fixtureResponse, useServiceFixtures } from '../../../test/service';
import { validToken } from '../../searchSession/views/sessionPageTest';
import { Survey } from './Survey';

// The diagram library needs a real layout; here it draws one node of the recorded taxonomy.
vi.mock('../mermaidLoader', () => ({
  loadMermaid: async () => ({
    parse: async () => true,
    render: async () => ({
      svg: '<svg><g class="node" id="flowchart-n4-3"><rect height="20"></rect><foreignObject height="20"><div><div><span>Gilmer el al. [1]</span></div></div></foreignObject></g></svg>',
    }),
  }),
}));

vi.mock('file-saver', () => ({ saveAs: vi.fn() }));

const R = 'd7e8f9a0-1b2c-4d3e-8f4a-5b6c7d8e9f01';
const USER = { sub: 'u1', name: 'Ada' };
const INTERRUPTED = 'The review stopped before it was finished. What arrived is shown; retry to continue.';
const RUN_PATH = '/api/v1/search/survey/v2';
const RUNS_PATH = `/api/v1/search/runs/${R}`;
const service = useServiceFixtures();
const runRequests = () => service.requests.filter((r) => r.url.pathname === RUN_PATH);
const runsAsked = () => service.requests.filter((r) => r.url.pathname === RUNS_PATH).length;
const refreshAsked = () => service.requests.filter((r) => r.url.pathname === '/api/v1/auth/user/refresh').length;

afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  delete (window as unknown as { htmlDocx?: unknown }).htmlDocx;
  localStorage.clear();
  window.history.replaceState(null, '', '/');
  void i18n.changeLanguage('en');
});

/** How deep `selector` elements nest inside `root`. */
function deepestOf(root: Element, selector: string): number {
  let deepest = 0;
  for (const element of root.querySelectorAll(selector)) {
    let depth = 0;
    for (let at: Element | null = element; at && at !== root; at = at.parentElement) if (at.matches(selector)) depth += 1;
    deepest = Math.max(deepest, depth);
  }
  return deepest;
}

const open = (path: string, route: string) => renderPage(<Survey />, { path, route, user: USER });

describe('review page', () => {
  it('shows nothing without a registered user', () => {
    const { container } = renderPage(<Survey />, { path: `/app/survey/${R}`, route: '/app/survey/:uuid' });
    expect(container.querySelector('.survey-page')).toBeNull();
  });

  it.each([
    ['with a count, the run in the interface language', `/app/survey/9/${R}`, '/app/survey/:perfectCount/:uuid', 'sv-root', 'Abstract'],
    ['without a count, the latest full run', `/app/survey/${R}`, '/app/survey/:uuid', 'sv-root-zh', '摘要'],
  ])('run choice: %s', async (_label, path, route, root, abstractTitle) => {
    pickFixture(service, 'survey-session-info');
    pickFixture(service, 'survey-runs-en-zh');
    const { container } = open(path, route);
    await screen.findByRole('heading', { name: 'Graph neural networks for molecules' });
    const replay = service.requests.find((r) => r.url.pathname.endsWith('/search/survey/v2/refresh'))!;
    expect(JSON.parse(replay.body).survey_root_id).toBe(root);
    await waitFor(() => expect(container.querySelector('.survey-content-item-title')?.textContent).toBe(abstractTitle));
  });

  it('runs that cannot be looked up say so with Retry, never analysing for ever; Retry replays the review', async () => {
    pickFixture(service, 'survey-session-info');
    pickFixture(service, 'survey-runs-en-zh');
    pickFixture(service, 'survey-runs-server-error', { once: true });
    open(`/app/survey/9/${R}`, '/app/survey/:perfectCount/:uuid');
    const alert = await screen.findByRole('alert');
    expect(alert.textContent).toContain('Failed to load');
    expect(screen.queryByText(/Analyzing/)).toBeNull();
    // Beside the failure nothing says it is still loading (the header's title, the outline).
    expect(document.querySelector('.survey-page [aria-busy="true"], .survey-page .ant-spin-spinning')).toBeNull();
    expect(service.requests.filter((r) => r.url.pathname.endsWith('/search/survey/v2'))).toHaveLength(0);
    fireEvent.click(within(alert).getByRole('button', { name: /Retry/ }));
    await screen.findByRole('heading', { name: 'Graph neural networks for molecules' });
  });

  // The session's runs failing in each form: asked once (a 401 once more after the session was
  // renewed), whatever the page draws meanwhile, and told with Retry.
  const RUNS_FAILING: [string, string | null, number][] = [
    ...Object.entries(FAILURE_FORMS).map(([form, fixture]): [string, string | null, number] => [form, fixture, 1]),
    ['a body cut short', 'failure-cut-body', 1],
    ['unauthorized (401), the session renewed and refused again', 'failure-unauthorized', 2],
  ];

  it.each(RUNS_FAILING)('runs failing as %s are not asked again by themselves; Retry loads the review', async (_form, fixture, asked) => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    try {
      vi.spyOn(console, 'error').mockImplementation(() => undefined);
      StorageTTL.set(STORAGE_KEYS.USER_DATA, { ...USER, user_id: 'u1', token: validToken() });
      StorageTTL.set(STORAGE_KEYS.REFRESH_TOKEN, 'rt-1', { expiresInMs: 86_400_000 });
      service.answerWithFixture('user-refresh');
      pickFixture(service, 'survey-session-info');
      failOn(service, 'get', RUNS_PATH, fixture, { once: false });
      open(`/app/survey/9/${R}`, '/app/survey/:perfectCount/:uuid');
      const alert = await screen.findByRole('alert');
      expect(alert.textContent).toContain('Failed to load');
      // Twenty seconds of the page's own clock: nothing asks again.
      await act(() => vi.advanceTimersByTimeAsync(20_000));
      expect(runsAsked()).toBe(asked);
      expect(refreshAsked()).toBe(asked - 1);
      expect(screen.queryByText(/Analyzing/)).toBeNull();

      pickFixture(service, 'survey-runs-en-zh');
      fireEvent.click(within(screen.getByRole('alert')).getByRole('button', { name: /Retry/ }));
      await screen.findByRole('heading', { name: 'Graph neural networks for molecules' });
      expect(runsAsked()).toBe(asked + 1);
    } finally {
      vi.useRealTimers();
    }
  });

  it('while the runs have no answer the page is loading, with no analysis progress; the late answer shows the review', async () => {
    pickFixture(service, 'survey-session-info');
    let answer: () => void = () => undefined;
    service.server.use(
      http.get(`${SERVICE_BASE}${RUNS_PATH}`, () => new Promise<Response>((resolve) => {
        answer = () => resolve(fixtureResponse(fixtureByName('survey-runs-en-zh')));
      }), { once: true }),
    );
    const { container } = open(`/app/survey/9/${R}`, '/app/survey/:perfectCount/:uuid');
    await waitFor(() => expect(container.querySelector('.survey-looking[aria-busy="true"] .ant-spin-spinning')).not.toBeNull());
    expect(screen.queryByText(/Analyzing/)).toBeNull();
    expect(screen.queryByRole('alert')).toBeNull();
    answer();
    await screen.findByRole('heading', { name: 'Graph neural networks for molecules' });
    expect(container.querySelector('.survey-looking')).toBeNull();
  });

  it('replays a run and shows sections, diagram, references and outline', async () => {
    pickFixture(service, 'survey-session-info');
    pickFixture(service, 'survey-runs-en-zh');
    const { container } = open(`/app/survey/9/${R}`, '/app/survey/:perfectCount/:uuid');
    await screen.findByRole('heading', { name: 'Graph neural networks for molecules' });
    const replay = service.requests.find((r) => r.url.pathname.endsWith('/search/survey/v2/refresh'))!;
    expect(JSON.parse(replay.body)).toEqual({ survey_session_id: R, survey_root_id: 'sv-root' });
    expect(replay.headers['x-billing']).toBe('ai_survey');

    await waitFor(() => expect(container.querySelectorAll('.reference-item')).toHaveLength(3));
    const titles = Array.from(container.querySelectorAll('.survey-content-item-title')).map((e) => e.textContent);
    expect(titles).toEqual([
      'Abstract',
      '1. Introduction',
      '2 Message passing',
      '2.1 Spectral methods',
      '2.2 Spatial methods',
      '3 Benchmarks & data',
      '4. Summary',
    ]);
    expect(container.querySelectorAll('.survey-content-secondary-title')).toHaveLength(2);
    // The introduction's script tag is text of the Markdown source, never an element.
    expect(container.querySelector('.survey-content script')).toBeNull();
    expect(container.querySelector('.survey-content b')).toBeNull();

    const menu = within(container.querySelector('#surveyMenuWrapper') as HTMLElement);
    expect(menu.getByText('Menu')).toBeTruthy();
    expect(menu.getByText('2.1')).toBeTruthy();
    expect(menu.getByText('4.')).toBeTruthy();
    // Each item's number shows once, and markup in a title shows as its plain text.
    const items = Array.from(container.querySelectorAll('#surveyMenuWrapper .survey-menu-item')).map((e) => e.textContent);
    expect(items).toEqual([
      'Abstract',
      '1. Introduction',
      '2. Message passing',
      '2.1 Spectral methods',
      '2.2 Spatial methods',
      '3. Benchmarks & data',
      '4. Summary',
    ]);

    const references = container.querySelectorAll('.reference-item');
    expect(references).toHaveLength(3);
    expect((references[0] as HTMLAnchorElement).href).toBe('https://example.org/p1');
    expect(references[0].getAttribute('rel')).toBe('noopener noreferrer');
    // A reference whose address is not http(s) is not a link.
    expect(references[1].tagName).toBe('DIV');
    expect(references[0].textContent).toContain('Neural Message Passing for Quantum Chemistry[C]//ICML., 2021'.replace('2021', '2017'));

    await waitFor(() => expect(container.querySelector('[data-refer-id="1"]')).not.toBeNull());
    expect(container.querySelector('#mermaid-container')?.getAttribute('data-mermaid-code')).toContain('flowchart LR');
  });

  it('the Markdown and Word files of a replayed review hold its text and none of the page controls', async () => {
    // The Word converter is a classic script the page loads on first use; here it hands back its input.
    (window as unknown as { htmlDocx?: unknown }).htmlDocx = { asBlob: (html: string) => new Blob([html]) };
    // jsdom draws no pictures: the diagram's image fails, and the Word copy keeps the diagram as it is.
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    vi.stubGlobal(
      'Image',
      class {
        onerror: (() => void) | null = null;
        set src(_value: string) {
          queueMicrotask(() => this.onerror?.());
        }
      },
    );
    pickFixture(service, 'survey-session-info');
    pickFixture(service, 'survey-runs-en-zh');
    const { container } = open(`/app/survey/9/${R}`, '/app/survey/:perfectCount/:uuid');
    await screen.findByRole('heading', { name: 'Graph neural networks for molecules' });
    await waitFor(() => expect(container.querySelectorAll('.reference-item')).toHaveLength(3));
    expect(screen.getByRole('button', { name: 'Share' })).toBeTruthy();
    const saved = async (type: string, name: string) => {
      vi.mocked(saveAs).mockClear();
      fireEvent.mouseEnter(screen.getByRole('button', { name: 'Export' }));
      fireEvent.click(await screen.findByRole('menuitem', { name: type }));
      await screen.findByText(`Saved ${name} to your Downloads folder`);
      const [blob, fileName] = vi.mocked(saveAs).mock.calls[0];
      expect(fileName).toBe(name);
      return new Promise<string>((resolve) => {
        const reader = new FileReader();
        reader.onload = () => resolve(String(reader.result));
        reader.readAsText(blob as Blob);
      });
    };
    const markdown = await saved('MARKDOWN', 'Graph neural networks for molecules-survey.md');
    const word = await saved('WORD', 'Graph neural networks for molecules-survey.docx');
    const wordText = new DOMParser().parseFromString(word, 'text/html').body.textContent ?? '';
    for (const text of [markdown, wordText]) {
      expect(text).toContain('Graph neural networks for molecules');
      expect(text).toContain('Spectral methods');
      for (const label of ['English (EN)', '简体中文', 'PDF', 'WORD', 'MARKDOWN', 'Share', 'Menu']) expect(text).not.toContain(label);
    }
    expect(markdown).toMatch(/^# Graph neural networks for molecules\n/);
    expect(markdown).toContain('```mermaid\n');
    expect(markdown).not.toMatch(/\\\[\d+\\\]/);
    expect(word).not.toMatch(/<button|surveyMenuWrapper/);
  });

  it('a section nested hundreds of levels deep keeps all its text: the structure stops at the limit, the rest is text', async () => {
    pickFixture(service, 'survey-session-info');
    pickFixture(service, 'survey-runs-none');
    pickFixture(service, 'survey-full-run-deep-section');
    const { container } = open(`/app/survey/${R}`, '/app/survey/:uuid');
    await screen.findByRole('heading', { name: 'Graph neural networks for molecules' });
    await waitFor(() => expect(container.textContent).toContain('DEEP QUOTE'));
    const section = container.querySelectorAll('.survey-content-item-content')[1] as HTMLElement;
    for (const text of ['Molecules are graphs', 'DEEP QUOTE', 'DEEP LIST', 'DEEP INLINE']) expect(section.textContent).toContain(text);
    expect(deepestOf(section, 'blockquote')).toBeGreaterThan(1);
    for (const tag of ['blockquote', 'ul']) expect(deepestOf(section, tag)).toBeLessThanOrEqual(MAX_NESTING_DEPTH);
    // The citation marker outside the deep part stays clickable.
    expect(section.querySelector('.citation-ref')?.textContent).toBe('[1]');
  });

  it('opens the reference of a clicked citation marker', async () => {
    pickFixture(service, 'survey-session-info');
    pickFixture(service, 'survey-runs-en-zh');
    const { container } = open(`/app/survey/9/${R}`, '/app/survey/:perfectCount/:uuid');
    await screen.findByRole('heading', { name: 'Graph neural networks for molecules' });
    await waitFor(() => expect(container.querySelector('.reference-item')).not.toBeNull());
    const marker = Array.from(container.querySelectorAll('.survey-content-item-content .citation-ref')).find(
      (span) => span.textContent === '[2]',
    )!;
    fireEvent.click(marker);
    expect(await screen.findByText(/The abstract content for this publication has not yet been compiled/)).toBeTruthy();
    // The paper's address is not http(s): the dialog gets no link for it.
    expect(document.querySelector('.refer-modal a[href^="javascript"]')).toBeNull();
  });

  it.each([
    ['with a count, the run starts with top_n', `/app/survey/7/${R}`, '/app/survey/:perfectCount/:uuid', 7],
    ['without a count, top_n is left out', `/app/survey/${R}`, '/app/survey/:uuid', undefined],
  ])('a session without runs starts a full run: %s', async (_label, path, route, topN) => {
    pickFixture(service, 'survey-session-info');
    pickFixture(service, 'survey-runs-none');
    pickFixture(service, 'survey-full-run');
    open(path, route);
    await screen.findByRole('heading', { name: 'Graph neural networks for molecules' });
    const start = service.requests.find((r) => r.url.pathname.endsWith('/search/survey/v2'))!;
    const body = JSON.parse(start.body);
    expect(body).toMatchObject({ survey_session_id: R, taxonomy_only: false, lang: 'en' });
    expect(body.top_n).toBe(topN);
    expect(body).not.toHaveProperty('posthogEventType');
  });

  it('a library review that replays its run forgets the stored item ids too', async () => {
    const L = 'f9a0b1c2-3d4e-4f5a-8b6c-7d8e9f0a1b23';
    localStorage.setItem('libraryToSurveyId', JSON.stringify(['i1']));
    pickFixture(service, 'library-survey-runs');
    window.history.replaceState(null, '', `/app/library/survey/${L}`);
    renderPage(<Survey />, { path: `/app/library/survey/${L}`, route: '/app/library/survey/:uuid', user: USER });
    await waitFor(() => expect(service.requests.some((r) => r.url.pathname.endsWith('/kb/survey/v2/refresh'))).toBe(true));
    expect(localStorage.getItem('libraryToSurveyId')).toBeNull();
  });

  it('a library review sends the stored item ids and then forgets them', async () => {
    const L = 'f9a0b1c2-3d4e-4f5a-8b6c-7d8e9f0a1b23';
    localStorage.setItem('libraryToSurveyId', JSON.stringify(['i1', 'i2']));
    pickFixture(service, 'library-survey-runs-none');
    pickFixture(service, 'library-survey-full-run');
    // The stream hook reads the side from the window's address.
    window.history.replaceState(null, '', `/app/library/survey/${L}`);
    const { container } = renderPage(<Survey />, {
      path: `/app/library/survey/${L}`,
      route: '/app/library/survey/:uuid',
      user: USER,
    });
    await waitFor(() => expect(container.querySelector('.survey-header-title')?.textContent).toBe('Graph neural networks for molecules'));
    const start = service.requests.find((r) => r.url.pathname.endsWith('/kb/survey/v2/library'))!;
    expect(JSON.parse(start.body).item_ids).toEqual(['i1', 'i2']);
    await waitFor(() => expect(localStorage.getItem('libraryToSurveyId')).toBeNull());
  });

  it('a library review forgets the stored item ids as soon as its run is sent, not when it ends', async () => {
    const L = 'f9a0b1c2-3d4e-4f5a-8b6c-7d8e9f0a1b23';
    localStorage.setItem('libraryToSurveyId', JSON.stringify(['i1', 'i2']));
    pickFixture(service, 'library-survey-runs-none');
    // The run's stream opens and then stays open, as a run the user leaves half-way.
    let sent = '';
    service.server.use(
      http.post(`${SERVICE_BASE}/api/v1/kb/survey/v2/library`, async ({ request }) => {
        sent = await request.text();
        const stream = new ReadableStream({
          start(controller) {
            controller.enqueue(new TextEncoder().encode(`data: [PENDING]:{"uuid": "${L}", "run_id": "lib-root", "category": "survey"}\n\n`));
          },
        });
        return new HttpResponse(stream, { headers: { 'content-type': 'text/event-stream' } });
      }),
    );
    window.history.replaceState(null, '', `/app/library/survey/${L}`);
    const view = renderPage(<Survey />, { path: `/app/library/survey/${L}`, route: '/app/library/survey/:uuid', user: USER });
    await waitFor(() => expect(sent).not.toBe(''));
    expect(JSON.parse(sent).item_ids).toEqual(['i1', 'i2']);
    expect(localStorage.getItem('libraryToSurveyId')).toBeNull();
    view.unmount();
  });

  it.each([
    ['the connection closes halfway', 'survey-full-run-cut', true],
    ['the stream ends halfway without its done record', 'survey-full-run-cut-clean', true],
    ['the request gets no answer', 'survey-full-run-dropped', false],
  ])('%s: the review shows as stopped with what arrived, nothing is re-sent, retry runs it again', async (_case, stream, arrived) => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    pickFixture(service, 'survey-session-info');
    pickFixture(service, 'survey-runs-none');
    pickFixture(service, stream, { once: true });
    const runs = () => service.requests.filter((r) => r.url.pathname.endsWith('/search/survey/v2'));
    const { container } = open(`/app/survey/${R}`, '/app/survey/:uuid');
    if (arrived) {
      expect(await screen.findByText(INTERRUPTED)).toBeTruthy();
      // What arrived stays: the sections written before the cut, and no section waits for more.
      expect(screen.getByRole('heading', { name: 'Graph neural networks for molecules' })).toBeTruthy();
      expect(container.querySelector('.survey-section-loading')).toBeNull();
      expect(container.querySelector('.survey-mask')).toBeNull();
    } else {
      await waitFor(() => expect(runs()).toHaveLength(1));
      await waitFor(() => expect(container.querySelector('.survey-mask')).toBeNull());
    }
    expect(runs()).toHaveLength(1);

    pickFixture(service, 'survey-full-run');
    if (arrived) fireEvent.click(screen.getByRole('button', { name: 'Retry' }));
    else fireEvent.click(await screen.findByRole('button', { name: 'Retry' }));
    await waitFor(() => expect(runs()).toHaveLength(2));
    await waitFor(() => expect(container.querySelectorAll('.reference-item').length).toBeGreaterThan(0));
    expect(screen.queryByText(INTERRUPTED)).toBeNull();
  });

  // A review answered with no events at all: a page or text in place of the stream, an empty
  // stream, one of comments only, or one whose lines end in carriage returns alone.
  const NO_EVENTS: [string, () => void][] = [
    ['an HTML page (200)', () => failOn(service, 'post', RUN_PATH, 'failure-html-page')],
    ['invalid JSON', () => failOn(service, 'post', RUN_PATH, 'failure-invalid-json')],
    ['an empty stream', () => pickFixture(service, 'survey-run-empty', { once: true })],
    ['a stream of comments only', () => pickFixture(service, 'survey-run-comments-only', { once: true })],
    ['a stream whose lines end in carriage returns', () => pickFixture(service, 'survey-run-cr-only', { once: true })],
    // A whole run, done record included, but of another review session: nothing of this review came.
    ["a finished stream of another review's session", () => pickFixture(service, 'survey-preview-run', { once: true })],
  ];

  it.each(NO_EVENTS)('a run answered by %s stops with its message and Retry, not as a review still analysing', async (_form, answer) => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    pickFixture(service, 'survey-session-info');
    pickFixture(service, 'survey-runs-none');
    answer();
    const { container } = open(`/app/survey/${R}`, '/app/survey/:uuid');
    expect(await screen.findByText(INTERRUPTED)).toBeTruthy();
    expect(screen.queryByText(/Analyzing/)).toBeNull();
    expect(container.querySelector('.survey-header')?.textContent).not.toContain('Loading...');
    // Nothing on the page still says it is loading: not the header, the outline or the body.
    expect(container.querySelector('[aria-busy="true"], .ant-spin-spinning')).toBeNull();
    expect(runRequests()).toHaveLength(1);

    pickFixture(service, 'survey-full-run');
    fireEvent.click(screen.getByRole('button', { name: 'Retry' }));
    await screen.findByRole('heading', { name: 'Graph neural networks for molecules' });
    await waitFor(() => expect(runRequests()).toHaveLength(2));
    expect(screen.queryByText(INTERRUPTED)).toBeNull();
  });

  // The raw words a failed stream carries: the service's error object, the transport's messages.
  const RAW = /"code"|\{|SSE|Failed to fetch|network error|timed out/;

  const FAILING: [string, string, () => void][] = [
    ...(Object.keys(FAILURE_FORMS) as FailureForm[])
      .filter((form) => !['an HTML page (200)', 'invalid JSON'].includes(form))
      .map((form): [string, string, () => void] => [form, 'en', () => failOn(service, 'post', RUN_PATH, FAILURE_FORMS[form])]),
    ['unauthorized (401)', 'en', () => failOn(service, 'post', RUN_PATH, 'failure-unauthorized')],
    ['a connection cut halfway', 'en', () => pickFixture(service, 'survey-full-run-cut', { once: true })],
    ['server error (500), Chinese window', 'zh', () => failOn(service, 'post', RUN_PATH, 'failure-server-error')],
  ];
  const FAILED_TEXT: Record<string, string> = { en: 'Survey generation failed. Please try again.', zh: '文献综述生成失败，请重试。' };

  it.each(FAILING)('a run failing as %s is told in the window\'s language, never in raw words', async (_form, language, fail) => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const notice = vi.spyOn(message, 'error');
    await i18n.changeLanguage(language);
    pickFixture(service, 'survey-session-info');
    pickFixture(service, 'survey-runs-none');
    fail();
    const { container } = open(`/app/survey/${R}`, '/app/survey/:uuid');
    await waitFor(() => expect(notice).toHaveBeenCalledWith(FAILED_TEXT[language]));
    for (const [text] of notice.mock.calls) expect(String(text)).not.toMatch(RAW);
    expect(container.querySelector('.survey-interrupted')).not.toBeNull();
    expect(container.querySelector('.survey-header')?.textContent).not.toMatch(/Loading\.\.\.|加载中/);
    // Neither the header, the outline nor an analysing mask says the review is still loading (what
    // arrived may still be drawing its diagram).
    expect(container.querySelector('.survey-header [aria-busy="true"], #surveyMenuWrapper [aria-busy="true"], .survey-mask')).toBeNull();
  });
});
