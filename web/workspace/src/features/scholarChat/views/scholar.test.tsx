import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { message } from 'antd';
import { http, HttpResponse } from 'msw';
import { Route, Routes, useNavigate, type NavigateFunction } from 'react-router-dom';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { FAILURE_FORMS, failOn, holdAnswers, loadFailureCases, storeRenewableSession, type FailureForm } from '../../../test/failureForms';
import { renderPage } from '../../../test/renderPage';
import { SERVICE_BASE, fixtureResponse, useServiceFixtures } from '../../../test/service';
import { fixtureByName, type ServiceFixture } from '../../../../../../tests/fixtures/service/fixtures.mjs';
import { MAX_NESTING_DEPTH } from '../../../entities/markdown';
import * as signIn from '../../../entities/user/signIn';
import { restoreUserFromVisitor } from '../../../entities/user';
import { removeStoredScholarSessions } from '../scholarStorage';
import { ScholarAnswer } from './ScholarAnswer';
import { greetingName, ScholarQA } from './ScholarQA';

const S = '7d3e9b2a-4c1f-4e8a-9b6d-1a2b3c4d5e6f';
const USER = { preferred_username: 'Ada', team_id: 'team-1' };
const INTERRUPTED = 'The answer stopped before it was finished. What arrived is shown; ask again for a complete answer.';
const service = useServiceFixtures();

afterEach(() => {
  // Gathered storage writes of one page must not reach the next test's store.
  removeStoredScholarSessions();
  window.history.replaceState(null, '', '/');
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const CREATE_PATH = '/api/v1/kb/chat/session/new';
const completions = () => service.requests.filter((r) => r.url.pathname.endsWith('/kb/chat/completions'));
const creations = () => service.requests.filter((r) => r.url.pathname.endsWith('/kb/chat/session/new'));

/** Answers `path` with a JSON body that breaks off while it is read. */
function answerCut(path: string) {
  service.server.use(
    http.post(
      `${SERVICE_BASE}${path}`,
      async ({ request }) => {
        service.requests.push({ method: request.method, url: new URL(request.url), headers: {}, body: await request.clone().text() });
        const body = new ReadableStream<Uint8Array>({
          start(controller) {
            controller.enqueue(new TextEncoder().encode('{"success": true, "data": {"uu'));
            controller.error(new TypeError('network error'));
          },
        });
        return new HttpResponse(body, { status: 200, headers: { 'Content-Type': 'application/json' } });
      },
      { once: true },
    ),
  );
}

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

function ask(text: string) {
  fireEvent.change(screen.getByRole('textbox'), { target: { value: text } });
  fireEvent.click(screen.getByRole('button', { name: 'Send' }));
}

describe('the question page', () => {
  it.each([
    ['Ada', 'Ada.'],
    ['USER', ''],
    ['user', ''],
    [undefined, ''],
  ])('greets %s as "%s"', (name, shown) => {
    expect(greetingName(name)).toBe(shown);
  });

  it('a first question creates the session, opens its answer page and streams the answer into it', async () => {
    service.answerWithFixture('scholar-session-new');
    service.answerWithFixture('scholar-answer');
    const { store } = renderPage(<ScholarQA />, { path: '/app/scholar-qa', user: USER });
    expect(await screen.findByText('Hi, Ada. Ask anything based on your own library.')).toBeTruthy();
    ask('  How do graph attention networks weigh neighbours?  ');
    await waitFor(() => expect(store.getState().scholarChat.scholarSessions[S]?.roundOrder).toEqual(['sq-run-1']));
    await waitFor(() => expect(store.getState().scholarChat.creatingSession).toBe(false));
    const state = store.getState();
    expect(screen.getByTestId('location').textContent).toBe(`/app/scholar-qa/${S}`);
    expect(state.scholarChat.roundTitles[S]).toEqual({ 'sq-run-1': 'How do graph attention networks weigh neighbours?' });
    expect(state.scholarChat.roundDoneEvents[S]['sq-run-1']).toBeTruthy();
    expect(state.session.chat_session_id).toBe(S);
    expect(JSON.parse(creations()[0].body)).toEqual({ team_id: 'team-1', category: 'chat' });
    expect(JSON.parse(completions()[0].body)).toMatchObject({
      message: 'How do graph attention networks weigh neighbours?',
      session_id: S,
      intent: 'knowledge_qa',
      scholar_qa: true,
      search_kb: true,
      team_id: 'team-1',
    });
  });

  // Every way the session create can fail: the recorded failure answers, a refusal of the service's
  // own, a 401 whose refresh is refused, and a body cut off while it is read. The refused refresh
  // ends the session (its end notice tells it): asking again then meets the sign-in dialog.
  const CREATE_FAILURES: [string, () => void, boolean?][] = [
    ['refused (422)', () => service.answerWithFixture('scholar-session-refused')],
    ...(Object.keys(FAILURE_FORMS) as FailureForm[]).map(
      (form): [string, () => void] => [form, () => failOn(service, 'post', CREATE_PATH, FAILURE_FORMS[form])],
    ),
    [
      'unauthorized (401), refresh refused',
      () => {
        failOn(service, 'post', CREATE_PATH, 'failure-unauthorized');
        failOn(service, 'post', '/api/v1/auth/user/refresh', 'user-refresh-unauthorized');
      },
      true,
    ],
    ['a body cut off while it is read', () => answerCut(CREATE_PATH)],
    ['an answer without the session id', () => service.answerWithFixture('chat-session-new-without-id')],
  ];

  it.each(CREATE_FAILURES)(
    'a session create failing as %s keeps the question, says so, sends nothing, and Send works again',
    async (_form, fail, endsSession) => {
      vi.spyOn(console, 'error').mockImplementation(() => undefined);
      // Notices of earlier tests may still be on their way out: the one this failure shows is watched.
      const notice = vi.spyOn(message, 'error');
      fail();
      const { store } = renderPage(<ScholarQA />, { path: '/app/scholar-qa', user: USER });
      ask('How do graph attention networks weigh neighbours?');
      // A session that ended is told by its end notice, not by the create's failure text.
      if (endsSession) await waitFor(() => expect(store.getState().user.user).toBeNull());
      else await waitFor(() => expect(notice).toHaveBeenCalledWith('Failed to create the chat session'));
      await waitFor(() => expect(store.getState().scholarChat.creatingSession).toBe(false));
      expect(creations()).toHaveLength(1);
      expect(completions()).toHaveLength(0);
      expect((screen.getByRole('textbox') as HTMLTextAreaElement).value).toBe('How do graph attention networks weigh neighbours?');
      expect(screen.getByTestId('location').textContent).toBe('/app/scholar-qa');
      const send = screen.getByRole('button', { name: 'Send' }) as HTMLButtonElement;
      await waitFor(() => expect(send.disabled).toBe(false));

      if (endsSession) {
        // Signed out to the visitor: asking again asks for a registered account and sends nothing.
        await waitFor(() => expect(store.getState().user.visitor).not.toBeNull());
        expect(store.getState().user.user).toBeNull();
        expect(notice).not.toHaveBeenCalledWith('Failed to create the chat session');
        fireEvent.click(send);
        const dialog = await screen.findByRole('dialog');
        expect(dialog.textContent).toContain('Sign in to continue searching');
        fireEvent.click(within(dialog).getByRole('button', { name: 'Cancel' }));
        await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
        expect(creations()).toHaveLength(1);
        expect(completions()).toHaveLength(0);
        return;
      }

      // Asking again at once (no five-second wait: nothing was sent) opens the session.
      service.answerWithFixture('scholar-session-new');
      service.answerWithFixture('scholar-answer');
      fireEvent.click(send);
      await waitFor(() => expect(completions()).toHaveLength(1));
      expect(JSON.parse(completions()[0].body)).toMatchObject({ message: 'How do graph attention networks weigh neighbours?', session_id: S });
      await waitFor(() => expect(screen.getByTestId('location').textContent).toBe(`/app/scholar-qa/${S}`));
    },
  );

  it('a session create with no answer yet keeps the question, with Send busy; the late answer sends it', async () => {
    const notice = vi.spyOn(message, 'error');
    let answer: (response: Response) => void = () => undefined;
    service.server.use(
      http.post(`${SERVICE_BASE}${CREATE_PATH}`, async ({ request }) => {
        service.requests.push({ method: request.method, url: new URL(request.url), headers: {}, body: await request.clone().text() });
        return new Promise<Response>((resolve) => {
          answer = resolve;
        });
      }, { once: true }),
    );
    service.answerWithFixture('scholar-answer');
    renderPage(<ScholarQA />, { path: '/app/scholar-qa', user: USER });
    ask('a question that waits');
    await waitFor(() => expect(creations()).toHaveLength(1));
    const send = screen.getByRole('button', { name: 'Send' });
    await waitFor(() => expect(send.getAttribute('aria-busy')).toBe('true'));
    expect((send as HTMLButtonElement).disabled).toBe(true);
    expect((screen.getByRole('textbox') as HTMLTextAreaElement).value).toBe('a question that waits');
    expect(notice).not.toHaveBeenCalled();

    answer(fixtureResponse(fixtureByName('scholar-session-new')));
    await waitFor(() => expect(completions()).toHaveLength(1));
    expect(JSON.parse(completions()[0].body)).toMatchObject({ message: 'a question that waits', session_id: S });
  });

  const COUNT_PATH = '/api/v1/kb/libraries/indexed_count';
  const COUNT_FAILURES: [string, () => void][] = [
    ...(Object.keys(FAILURE_FORMS) as FailureForm[]).map(
      (form): [string, () => void] => [form, () => failOn(service, 'get', COUNT_PATH, FAILURE_FORMS[form])],
    ),
    ['an answer without a count', () => service.answerWithFixture('scholar-indexed-count-missing')],
  ];

  it.each(COUNT_FAILURES)('a library count failing as %s shows no number and no empty-library tip', async (_form, fail) => {
    fail();
    renderPage(<ScholarQA />, { path: '/app/scholar-qa', user: USER });
    expect(await screen.findByText('Failed to load the index count')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Your Library' })).toBeTruthy();
    expect(screen.queryByText(/papers with full text/)).toBeNull();
    expect(screen.queryByText(/Your library is empty/)).toBeNull();
  });

  it.each([
    ['scholar-indexed-count', 'Your Library (12 papers with full text)', false],
    ['scholar-indexed-count-empty', 'Your Library (0 papers with full text)', true],
  ])('a library count answered by %s reads "%s"', async (fixture, label, emptyTip) => {
    service.answerWithFixture(fixture);
    renderPage(<ScholarQA />, { path: '/app/scholar-qa', user: USER });
    expect(await screen.findByRole('button', { name: label })).toBeTruthy();
    expect(!!screen.queryByText(/Your library is empty/)).toBe(emptyTip);
    expect(screen.queryByText('Failed to load the index count')).toBeNull();
  });

  it('pressing Send keeps the focus in the box, so keys still on their way land in it', () => {
    renderPage(<ScholarQA />, { path: '/app/scholar-qa', user: USER });
    const box = screen.getByRole('textbox');
    fireEvent.change(box, { target: { value: 'How do graph' } });
    box.focus();
    // A press whose default is prevented moves no focus.
    expect(fireEvent.mouseDown(screen.getByRole('button', { name: 'Send' }))).toBe(false);
    expect(document.activeElement).toBe(box);
  });

  it('two questions within five seconds send only the first', async () => {
    service.answerWithFixture('scholar-session-new');
    service.answerWithFixture('scholar-answer');
    renderPage(<ScholarQA />, { path: '/app/scholar-qa', user: USER });
    ask('one');
    ask('two');
    await waitFor(() => expect(completions()).toHaveLength(1));
    expect(creations()).toHaveLength(1);
  });

  it('asks a visitor with the registered-account dialog; Cancel sends and starts nothing', async () => {
    const start = vi.spyOn(signIn, 'signInLogto').mockResolvedValue();
    const { store } = renderPage(<ScholarQA />, { path: '/app/scholar-qa', user: null });
    act(() => {
      store.dispatch(restoreUserFromVisitor.fulfilled({ visitor_id: 'v-1' } as never, 'test', undefined as never));
    });
    ask('anything');
    const dialog = await screen.findByRole('dialog');
    expect(dialog.textContent).toContain('Sign in to continue searching');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Cancel' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(start).not.toHaveBeenCalled();
    expect(creations()).toHaveLength(0);
  });

  it('starts the sign-in when nobody is signed in, instead of sending', async () => {
    const start = vi.spyOn(signIn, 'signInLogto').mockResolvedValue();
    renderPage(<ScholarQA />, { path: '/app/scholar-qa', user: null });
    ask('anything');
    await waitFor(() => expect(start).toHaveBeenCalledTimes(1));
    expect(creations()).toHaveLength(0);
  });
});

const HISTORY_PATH = '/api/v1/kb/chat/history';
const histories = () => service.requests.filter((r) => r.url.pathname === HISTORY_PATH);
const historyFailed = () => document.querySelector<HTMLElement>('.tsr-answer-rounds [data-load-state="failed"]');
const historyLoading = () => document.querySelector('.tsr-answer-rounds [aria-busy="true"] .ant-skeleton');
const sendButton = () => screen.getByRole('button', { name: 'Send' }) as HTMLButtonElement;
const STORED_QUESTION = 'How do graph attention networks weigh neighbours?';

/** The two scholar pages under their routes; `go` moves between them as the user would. */
let go: NavigateFunction = () => undefined;
function ScholarPages() {
  go = useNavigate();
  return (
    <Routes>
      <Route path="/app/scholar-qa" element={<ScholarQA />} />
      <Route path="/app/scholar-qa/:uuid" element={<ScholarAnswer />} />
    </Routes>
  );
}

function openAnswerPage(history: string) {
  service.answerWithFixture(history);
  return renderPage(<ScholarAnswer />, { path: `/app/scholar-qa/${S}`, route: '/app/scholar-qa/:uuid', user: USER });
}

describe('the answer page', () => {
  it.each(['scholar-history-nested', 'scholar-history-flat'])('shows a recorded round from %s', async (history) => {
    openAnswerPage(history);
    expect(await screen.findByText('How do graph attention networks weigh neighbours?')).toBeTruthy();
    expect(screen.getByText('Thinking for 3 seconds')).toBeTruthy();
    await waitFor(() => expect(document.querySelector('.tsr-qa-answer strong')).toBeTruthy());
    const answer = document.querySelector('.tsr-qa-answer') as HTMLElement;
    expect(answer.querySelector('strong')?.textContent).toBe('Multi-head');
    const anchors = [...answer.querySelectorAll('a.quote-anchor-link')].map((a) => [a.textContent, a.getAttribute('href')]);
    expect(anchors).toEqual([
      ['[1]', '#1'],
      ['[2]', '#2'],
      ['[1]', `#ans-1${encodeURIComponent('masked self-attention layers...over the neighbourhood')}`],
      ['[4]', null],
    ]);
    const cards = document.querySelectorAll('.tsr-evidence-card');
    expect([...cards].map((card) => card.id)).toEqual(['1', '2']);
    expect(within(cards[0] as HTMLElement).getByText('1 Evidence: Graph Attention Networks')).toBeTruthy();
  });

  it('an answer nested hundreds of levels deep keeps all its text: the structure stops at the limit, the rest is text', async () => {
    openAnswerPage('scholar-history-deep-answer');
    await waitFor(() => expect(document.querySelector('.tsr-qa-answer strong')?.textContent).toBe('Multi-head'));
    const answer = document.querySelector('.tsr-qa-answer') as HTMLElement;
    for (const text of ['DEEP QUOTE', 'DEEP HTML', 'DEEP INLINE']) expect(answer.textContent).toContain(text);
    expect(deepestOf(answer, 'blockquote')).toBeGreaterThan(1);
    for (const tag of ['blockquote', 'div']) expect(deepestOf(answer, tag)).toBeLessThanOrEqual(MAX_NESTING_DEPTH);
  });

  // 3,000 quote levels with several blocks below the cut: each of their words stays a word of its
  // own, down to the last one, in the answer as it streams in and as it is stored.
  const SENTENCE = '**Multi-head** attention keeps training stable.';
  const DEEP_QUOTE = '> '.repeat(3000);
  const DEEP_ANSWER = `**Multi-head** attention.\n\n${['first paragraph', '', '- a list item', '', '# a heading', '', 'and the last word'].map((line) => DEEP_QUOTE + line).join('\n')}`;
  const DEEP_WORDS = 'first paragraph a list item a heading and the last word';
  /** A recorded answer whose last sentence is the deep answer. */
  const withDeepAnswer = (name: string): ServiceFixture => {
    const escaped = JSON.stringify(DEEP_ANSWER).slice(1, -1);
    const fixture = fixtureByName(name);
    // A stream's chunks hold their records as JSON text; a stored record holds the text itself.
    if (fixture.kind === 'stream') {
      const chunks = fixture.chunks.map((chunk) => (typeof chunk === 'string' ? chunk.replace(SENTENCE, escaped) : chunk));
      return { ...fixture, chunks };
    }
    return JSON.parse(JSON.stringify(fixture).replace(SENTENCE, escaped)) as ServiceFixture;
  };
  const serve = (fixture: ServiceFixture) => service.server.use(http.post(`${SERVICE_BASE}${fixture.path}`, () => fixtureResponse(fixture)));

  it.each<[string, () => Promise<void>]>([
    [
      'streamed',
      async () => {
        openAnswerPage('scholar-history-nested');
        await screen.findAllByText('Open in PDF reader');
        serve(withDeepAnswer('scholar-answer'));
        ask('a follow-up');
      },
    ],
    [
      'stored',
      async () => {
        serve(withDeepAnswer('scholar-history-nested'));
        renderPage(<ScholarAnswer />, { path: `/app/scholar-qa/${S}`, route: '/app/scholar-qa/:uuid', user: USER });
      },
    ],
  ])('a %s answer nesting 3,000 quote levels keeps every word below the cut, the last one too', async (_name, open) => {
    await open();
    const deepAnswer = () =>
      [...document.querySelectorAll('.tsr-qa-answer')].find((answer) => answer.querySelector('blockquote')) as HTMLElement | undefined;
    await waitFor(() => expect(deepAnswer()).toBeTruthy(), { timeout: 30_000 });
    await waitFor(() => expect(deepAnswer()!.textContent?.replace(/\s+/g, ' ')).toContain(DEEP_WORDS), { timeout: 30_000 });
    expect(deepestOf(deepAnswer()!, 'blockquote')).toBeLessThanOrEqual(MAX_NESTING_DEPTH);
  });

  it('on an answer page with no rounds, a question whose session cannot be made goes back into the emptied box', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const notice = vi.spyOn(message, 'error');
    failOn(service, 'post', CREATE_PATH, 'failure-server-error');
    openAnswerPage('scholar-history-empty');
    // The empty history has answered: the page takes a question.
    await waitFor(() => expect(service.requests.some((r) => r.url.pathname.endsWith('/kb/chat/history'))).toBe(true));
    await waitFor(() => expect(historyLoading()).toBeNull());
    ask('a first question here');
    await waitFor(() => expect(notice).toHaveBeenCalledWith('Failed to create the chat session'));
    await waitFor(() => expect((screen.getByRole('textbox') as HTMLTextAreaElement).value).toBe('a first question here'));
    expect(completions()).toHaveLength(0);
  });

  it('coming back to a session the page already holds asks for no history again', async () => {
    service.answerWithFixture('scholar-history-nested');
    renderPage(<ScholarPages />, { path: `/app/scholar-qa/${S}`, user: USER });
    await screen.findAllByText('Open in PDF reader');
    const histories = () => service.requests.filter((r) => r.url.pathname.endsWith('/kb/chat/history'));
    expect(histories()).toHaveLength(1);
    act(() => go('/app/scholar-qa'));
    await screen.findByText('Hi, Ada. Ask anything based on your own library.');
    act(() => go(`/app/scholar-qa/${S}`));
    expect(await screen.findByText('How do graph attention networks weigh neighbours?')).toBeTruthy();
    await screen.findAllByText('Open in PDF reader');
    expect(histories()).toHaveLength(1);
  });

  it('a question that reads as a done record is not sent; the next one is', async () => {
    openAnswerPage('scholar-history-nested');
    await screen.findAllByText('Open in PDF reader');
    ask('[DONE]: {}');
    await waitFor(() => expect((screen.getByRole('textbox') as HTMLTextAreaElement).value).toBe(''));
    service.answerWithFixture('scholar-answer');
    ask('a real question');
    await waitFor(() => expect(completions()).toHaveLength(1));
    expect(JSON.parse(completions()[0].body)).toMatchObject({ message: 'a real question', session_id: S });
  });

  it('a citation reaches its card, and the card opens the reader at its quote', async () => {
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    openAnswerPage('scholar-history-nested');
    await screen.findAllByText('Open in PDF reader');
    await waitFor(() => expect(document.querySelector('a.quote-anchor-link[href="#2"]')).toBeTruthy());
    const asked: string[] = [];
    const listen = (event: Event) => asked.push((event as CustomEvent<{ id: string }>).detail.id);
    window.addEventListener('tessarka:quote-anchor', listen);
    const citation = [...document.querySelectorAll('a.quote-anchor-link')].find((a) => a.getAttribute('href') === '#2') as HTMLElement;
    fireEvent.click(citation, { button: 0 });
    window.removeEventListener('tessarka:quote-anchor', listen);
    expect(asked).toEqual(['2']);
    expect(window.location.hash).toBe('#2');
    expect(document.getElementById('2')?.classList.contains('is-flashing')).toBe(true);
    expect(document.getElementById('1')?.classList.contains('is-flashing')).toBe(false);
    fireEvent.click(screen.getAllByText('Open in PDF reader')[0]);
    expect(open).toHaveBeenCalledWith(
      `/app/library/files/doc-gat?from=${encodeURIComponent('masked self-attention layers')}&to=${encodeURIComponent('over the neighbourhood')}&f=${encodeURIComponent(`/app/scholar-qa/${S}`)}`,
      '_blank',
    );
  });

  it.each([
    ['scholar-answer-no-doc', 'No matching papers found.'],
    ['scholar-answer-no-answer', 'Insufficient information to answer.'],
    ['scholar-answer-sensitive', "Lumaro can't answer. Please rephrase your question and retry."],
  ])('a follow-up answered by %s shows its text', async (stream, text) => {
    const { store } = openAnswerPage('scholar-history-nested');
    await screen.findAllByText('Open in PDF reader');
    service.answerWithFixture(stream);
    ask('follow-up');
    await waitFor(() => expect(screen.getAllByText(text, { exact: false }).length).toBeGreaterThan(0));
    await waitFor(() => expect(store.getState().scholarChat.creatingSession).toBe(false));
  });

  it('a stream that ends without its done record stops counting as running; the next question goes out', async () => {
    const { store } = openAnswerPage('scholar-history-nested');
    await screen.findAllByText('Open in PDF reader');
    service.answerWithFixture('scholar-answer-no-done');
    ask('follow-up');
    await waitFor(() => expect(completions()).toHaveLength(1));
    await waitFor(() => expect(store.getState().scholarChat.creatingSession).toBe(false));
    expect(JSON.parse(completions()[0].body)).toMatchObject({ session_id: S, message: 'follow-up' });
    expect(screen.queryByRole('button', { name: 'Stop answering' })).toBeNull();
    ask('again');
    await waitFor(() => expect(completions()).toHaveLength(2));
    await act(async () => undefined);
  });

  it.each([
    ['the connection closes halfway', 'scholar-answer-cut', true],
    ['the stream ends halfway without its done record', 'scholar-answer-cut-clean', true],
    ['the request gets no answer', 'scholar-answer-dropped', false],
  ])('%s: the round shows as stopped with what arrived, nothing is re-sent, asking again works', async (_case, stream, arrived) => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { store } = openAnswerPage('scholar-history-nested');
    await screen.findAllByText('Open in PDF reader');
    service.answerWithFixture(stream);
    ask('follow-up');
    await waitFor(() => expect(store.getState().scholarChat.creatingSession).toBe(false));
    expect(await screen.findByText(INTERRUPTED)).toBeTruthy();
    if (arrived) {
      // The part of the answer that arrived stays on the page.
      expect(store.getState().scholarChat.scholarSessions[S].rounds['sq-run-1'].length).toBeGreaterThan(0);
    } else {
      // Nothing arrived: the question stays shown in a stopped round of its own.
      expect(screen.getByRole('heading', { name: 'follow-up' })).toBeTruthy();
    }
    expect(screen.queryByRole('button', { name: 'Stop answering' })).toBeNull();
    expect(completions()).toHaveLength(1);
    service.answerWithFixture('scholar-answer');
    ask('again');
    await waitFor(() => expect(completions()).toHaveLength(2));
    await waitFor(() => expect(store.getState().scholarChat.roundDoneEvents[S]?.['sq-run-1']).toBeTruthy());
    // Only the stopped round of a question that got nothing stays as it was.
    expect(screen.queryAllByText(INTERRUPTED)).toHaveLength(arrived ? 0 : 1);
  });

  it.each(Object.keys(FAILURE_FORMS) as FailureForm[])(
    '%s: the asked question stays shown as stopped, nothing is re-sent, asking again works',
    async (form) => {
      vi.spyOn(console, 'error').mockImplementation(() => undefined);
      const { store } = openAnswerPage('scholar-history-nested');
      await screen.findAllByText('Open in PDF reader');
      failOn(service, 'post', '/api/v1/kb/chat/completions', FAILURE_FORMS[form]);
      ask('follow-up');
      expect(await screen.findByText(INTERRUPTED)).toBeTruthy();
      expect(screen.getByRole('heading', { name: 'follow-up' })).toBeTruthy();
      // The stopped round waits for nothing: no loading placeholder stays in it.
      const stoppedRound = screen.getByRole('heading', { name: 'follow-up' }).closest('.tsr-qa-output')!;
      expect(stoppedRound.querySelector('.ant-skeleton')).toBeNull();
      expect(store.getState().scholarChat.creatingSession).toBe(false);
      expect(screen.queryByRole('button', { name: 'Stop answering' })).toBeNull();
      expect(completions()).toHaveLength(1);

      service.answerWithFixture('scholar-answer');
      ask('again');
      await waitFor(() => expect(completions()).toHaveLength(2));
      await waitFor(() => expect(store.getState().scholarChat.roundDoneEvents[S]?.['sq-run-1']).toBeTruthy());
      expect(screen.getByRole('heading', { name: 'follow-up' })).toBeTruthy();
    },
  );

  it('the stop control of a running answer closes its stream and shows the round as stopped', async () => {
    vi.spyOn(console, 'log').mockImplementation(() => undefined);
    const { store } = openAnswerPage('scholar-history-nested');
    await screen.findAllByText('Open in PDF reader');
    service.answerWithFixture('scholar-answer-stall');
    service.answerWithFixture('scholar-break');
    ask('follow-up');
    fireEvent.click(await screen.findByRole('button', { name: 'Stop answering' }));
    expect(await screen.findByText(INTERRUPTED)).toBeTruthy();
    await waitFor(() => expect(store.getState().scholarChat.creatingSession).toBe(false));
    const breaks = service.requests.filter((r) => r.url.pathname.endsWith('/kb/chat/completion/break'));
    expect(breaks).toHaveLength(1);
    expect(screen.queryByRole('button', { name: 'Stop answering' })).toBeNull();
    service.answerWithFixture('scholar-answer');
    ask('again');
    await waitFor(() => expect(completions()).toHaveLength(2));
    await waitFor(() => expect(store.getState().scholarChat.roundDoneEvents[S]?.['sq-run-1']).toBeTruthy());
  });
});

// A stored session opened by its address: until its conversation is in, the page shows that it is
// loading, or that the load failed with Retry, never an empty conversation; and a question typed
// meanwhile waits (Send is held) instead of going out as a new session.
describe('the answer page of a stored session whose history is not in', () => {
  const openStored = (user: Record<string, unknown> = USER) =>
    renderPage(<ScholarAnswer />, { path: `/app/scholar-qa/${S}`, route: '/app/scholar-qa/:uuid', user });

  /** Types a follow-up, asks it once the page takes it, and checks it continued the stored session. */
  async function askFollowUp() {
    service.answerWithFixture('scholar-answer');
    fireEvent.change(screen.getByRole('textbox'), { target: { value: 'a follow-up' } });
    await waitFor(() => expect(sendButton().disabled).toBe(false));
    fireEvent.click(sendButton());
    await waitFor(() => expect(completions()).toHaveLength(1));
    expect(JSON.parse(completions()[0].body)).toMatchObject({ message: 'a follow-up', session_id: S });
    expect(creations()).toHaveLength(0);
  }

  it('while it loads: a skeleton, no rounds, Send held with the typed text kept; the answer shows the rounds and a question continues them', async () => {
    const answer = holdAnswers(service, 'post', HISTORY_PATH, 'scholar-history-nested');
    openStored();
    await waitFor(() => expect(historyLoading()).not.toBeNull());
    expect(historyFailed()).toBeNull();
    expect(document.querySelectorAll('.tsr-qa-output')).toHaveLength(0);
    fireEvent.change(screen.getByRole('textbox'), { target: { value: 'typed while it loads' } });
    expect(sendButton().disabled).toBe(true);
    fireEvent.click(sendButton());
    expect(creations()).toHaveLength(0);

    answer();
    expect(await screen.findByText(STORED_QUESTION)).toBeTruthy();
    expect(historyLoading()).toBeNull();
    expect((screen.getByRole('textbox') as HTMLTextAreaElement).value).toBe('typed while it loads');
    await askFollowUp();
    expect(histories()).toHaveLength(1);
  });

  const cases = Object.entries(loadFailureCases(service, 'post', HISTORY_PATH));
  it.each(cases)('%s: "Failed to load" with Retry, Send held; Retry asks once and shows the rounds', async (_form, failure) => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    // The recorded history answers every ask the case does not make fail (later handlers win).
    service.answerWithFixture('scholar-history-nested');
    failure.arrange();
    const { store } = openStored(storeRenewableSession({ ...USER, user_id: 'u1', token: 'old' }));

    await waitFor(() => expect(historyFailed()).not.toBeNull());
    const failed = historyFailed()!;
    expect(failed.textContent).toMatch(/Failed to load/);
    expect(historyLoading()).toBeNull();
    expect(screen.queryByText(STORED_QUESTION)).toBeNull();
    expect(histories()).toHaveLength(failure.asked);
    expect(service.requests.filter((r) => r.url.pathname === '/api/v1/auth/user/refresh')).toHaveLength(failure.refreshes);
    expect(store.getState().user.user !== null).toBe(failure.signedIn);
    // A question typed beside the failure does not go out as a new session.
    fireEvent.change(screen.getByRole('textbox'), { target: { value: 'a follow-up' } });
    expect(sendButton().disabled).toBe(true);
    fireEvent.click(sendButton());
    expect(creations()).toHaveLength(0);
    expect(completions()).toHaveLength(0);

    fireEvent.click(within(failed).getByRole('button', { name: 'Retry' }));
    expect(await screen.findByText(STORED_QUESTION)).toBeTruthy();
    expect(historyFailed()).toBeNull();
    expect(histories()).toHaveLength(failure.asked + 1);
    if (failure.signedIn) await askFollowUp();
  });

  it('a session the question page just made asks for no stored history', async () => {
    service.answerWithFixture('scholar-session-new');
    service.answerWithFixture('scholar-answer');
    renderPage(<ScholarPages />, { path: '/app/scholar-qa', user: USER });
    await screen.findByText('Hi, Ada. Ask anything based on your own library.');
    ask(STORED_QUESTION);
    await waitFor(() => expect(screen.getByTestId('location').textContent).toBe(`/app/scholar-qa/${S}`));
    await waitFor(() => expect(document.querySelector('.tsr-qa-answer strong')?.textContent).toBe('Multi-head'));
    expect(histories()).toHaveLength(0);
    expect(historyFailed()).toBeNull();
  });
});
