// Failed requests as the user meets them, in headless Chromium against the built pages and the
// stand-in service: every screen of the table below is walked with every failure form (an error
// status with the service's error body, a 401 whose refresh is refused, an HTML page, a body that
// is not JSON, a connection closed before any answer, a request the browser aborts, a request that
// gets no answer past the stream client's idle limit; a screen may add forms of its own, such as
// a stream with no events or a body cut short, and working answers of its own). Each case checks
// the notice the workspace
// shows for the form, the screen's own failure text, that the page is not blank, and that the user
// can go on: the screen's Retry, or asking again, works once the service answers. A request with no
// answer keeps its screen loading (requests have no time limit of their own) and the screen shows
// the answer when it comes; a stream with no answer stops at the idle limit and says so.
//
//   node failures.e2e.mjs [repo] [--dist DIR] [--shots DIR] [--only SCREEN] [--shard K/N]
//
// --shard K/N walks every Nth group of cases from the Kth (a group: a row of a table, or one of the
// start's blocks), so that the suite runs as N suites side by side (tests/e2e/failures-*).
//
// A screen is one row of SCREENS: where it starts, which request fails, how it is made to send
// that request, what it shows on failure and how the user goes on.
import { assert, launchPersistent, screenshots, shutDown, signedInToken, startStandIn, storeSignIn, suite, suiteArgs, tempFolder, until } from '../lib/browser.mjs';

const { option, repo, dist } = suiteArgs(import.meta.url);
const shot = screenshots(option('--shots'));
const only = option('--only');
const [shardIndex, shardCount] = (option('--shard') ?? '1/1').split('/').map(Number);
let groups = 0;
// Whether this run walks the next group of cases, named `name`.
function walks(name) {
  const mine = groups % shardCount === shardIndex - 1;
  groups += 1;
  return mine && (!only || only === name);
}
const SIGNED_IN_TOKEN = await signedInToken(repo);

const DEEP = '5f0c2a8e-3b1d-4c6e-9a7f-2d8b1e4c6a90';
const QA_SESSION = '7d3e9b2a-4c1f-4e8a-9b6d-1a2b3c4d5e6f';
const QUESTION = 'graph neural networks for molecules';
const QA_QUESTION = 'How do graph attention networks weigh neighbours?';
const NOTIFICATION = 'Notice 9';
const REVIEW = 'd7e8f9a0-1b2c-4d3e-8f4a-5b6c7d8e9f01';
const REVIEW_TITLE = 'Graph neural networks for molecules';
const REVIEW_STOPPED = 'The review stopped before it was finished. What arrived is shown; retry to continue.';
// The review panel on the search session page: a finished search with two perfect papers whose
// review session holds a stored preview.
const PANEL_ANSWERS = {
  '/api/v1/search/history': 'survey-search-history-two-perfect',
  '/api/v1/search/sessions/info': 'survey-session-info-reviewed',
  [`/api/v1/search/runs/${REVIEW}`]: 'survey-runs-taxonomy',
};
const PANEL_GENERATING = 'Generating a survey based on search results...';
const PANEL_LOAD_FAILED = 'The survey preview could not be loaded';
const IDEA_WAITING = 'This will take approximately 10-20 minutes, please be patient';
// Words of a failure that are not the user's language: the service's raw error object and the
// transport's own messages.
const RAW_WORDS = /"code"|\{"|SSE|Failed to fetch|network error|timed out/;

// The stream client's idle limit (STREAM_IDLE_TIMEOUT_MS), and a little more.
const PAST_STREAM_LIMIT_MS = 181_000;

const PERMISSION = 'You do not have permission to access this resource.';
const SESSION_ENDED = 'Your session has ended. Sign in again.';
const USAGE_LIMIT = 'You have reached your usage limit. Please try again later.';

// The failure forms: the fixture that answers the failing request, the workspace's notice for it
// (none for a 401, an answer that is not the service's error, or no answer at all) and, for a 401,
// the refresh answer that refuses the session.
const FORMS = [
  { form: '500', fixture: 'failure-server-error', notice: 'Server error: Internal Server Error (500)' },
  { form: '401, refresh refused', fixture: 'failure-unauthorized', notice: null, refresh: 'user-refresh-unauthorized' },
  { form: '403', fixture: 'failure-forbidden', notice: PERMISSION },
  { form: '429', fixture: 'failure-rate-limited', notice: USAGE_LIMIT },
  { form: '422', fixture: 'failure-unprocessable', notice: 'Request error: Unprocessable Entity (422)' },
  { form: '502 HTML page', fixture: 'failure-bad-gateway-page', notice: 'Bad Gateway' },
  { form: '200 HTML page', fixture: 'failure-html-page', notice: null },
  { form: 'invalid JSON', fixture: 'failure-invalid-json', notice: null },
  { form: 'connection closed', fixture: 'failure-dropped', notice: null },
  { form: 'aborted', abort: 'failed', notice: null },
  { form: 'no answer past the stream limit', hang: true, notice: null },
];

// Failure forms the session page's history walks beside the common ones: a 401 that the refreshed
// session gets again (the refresh itself answered as usual), and a body cut short under the length
// its headers promised.
const MORE_FORMS = [
  { form: '401 after a renewed session', fixture: 'failure-unauthorized', notice: null, renewed: true },
  { form: 'body cut short', fixture: 'failure-cut-body', notice: null },
];

// Whether the page shows a loading state: a spinner, a skeleton or a busy region.
const BUSY = '.ant-spin-spinning, .ant-skeleton, [aria-busy="true"]';
async function assertBusy(page, { empty } = {}) {
  await page.locator(BUSY).first().waitFor({ timeout: 30_000 });
  const failedShown = await page.getByRole('alert').filter({ hasText: /Failed to load|Error loading/ }).count();
  assert(failedShown === 0, 'a request still waiting for its answer is shown as failed');
  if (empty) assert((await page.getByText(empty).count()) === 0, `a list still loading reads "${empty}"`);
}

// The review panel's failure: its bar with the text and Retry, and no "Generating" beside it.
async function panelFailed(page, text) {
  await page.locator('.survey-graph-bar[role="alert"]').filter({ hasText: text }).waitFor({ timeout: 30_000 });
  assert((await page.getByText(PANEL_GENERATING).count()) === 0, 'a failed panel reads "Generating a survey..."');
}
// A screen that reads again on its own may show what Retry would load before Retry is pressed: the
// user presses Retry while it is offered, until `loaded` shows.
async function retryUntil(retry, loaded) {
  await until(async () => {
    if (await loaded.isVisible()) return true;
    if (await retry.isVisible()) await retry.click({ timeout: 2_000 }).catch(() => undefined);
    return false;
  }, 'Retry does not load the screen', 40_000, 250);
}
// Retry in the panel's failure bar shows the stored preview's title.
async function panelRetry(page) {
  await page.locator('.survey-graph-bar[role="alert"]').getByRole('button', { name: 'Retry' }).click();
  await page.locator('.survey-graph-title').filter({ hasText: REVIEW_TITLE }).waitFor({ timeout: 40_000 });
}

// A list screen of the sidebar layout: a failed load shows "Failed to load" with Retry (never the
// empty text), Retry loads the list; a refused session ends at the sign-in prompt.
// `places`: how many parts of the screen load the list and show its failure (the projects page and
// the sidebar's project list ask for the same list); the case goes on once all of them have failed,
// so that none is still asking when the failing answers stop.
// `tells`: the list's own notice of a failed load, when it has one (see expectedNotices).
const listScreen = ({ screen, start, fails, loaded, empty, places = 1, tells, act = async () => {} }) => ({
  screen,
  start,
  fails,
  notices: true,
  tells,
  act,
  busy: (page) => assertBusy(page, { empty }),
  async failed(page, form) {
    if (form.refresh) {
      await until(() => page.evaluate(() => !localStorage.getItem('tsr_user_data')), 'a refused refresh kept the session');
      return;
    }
    await page.getByRole('alert').filter({ hasText: 'Failed to load' }).first().waitFor({ timeout: 30_000 });
    if (places > 1) {
      const shown = () => page.getByRole('alert').filter({ hasText: 'Failed to load' }).count();
      await until(async () => (await shown()) >= places, `the failure is not shown in all ${places} places`);
    }
    if (empty) assert((await page.getByText(empty).count()) === 0, `a failed list reads "${empty}"`);
  },
  async goOn(page, form) {
    if (form.refresh) {
      await page.getByRole('button', { name: 'Sign In' }).first().waitFor({ timeout: 30_000 });
      return;
    }
    if (!form.hang) await page.getByRole('alert').filter({ hasText: 'Failed to load' }).first().getByRole('button', { name: 'Retry' }).click();
    await page.getByText(loaded).first().waitFor({ timeout: 30_000 });
  },
});

// A screen (or a part of one) that reads one stored thing and shows it: while it waits, a loading
// sign and never the empty text; on failure "Failed to load" with Retry inside `region`, never the
// empty text; Retry asks once and shows `loaded`. The failing path is asked once (a connection
// closed before any answer may be sent again by the browser itself), nothing repeats on its own: the
// case waits until the path has gone quiet and no path was asked more than MAX_ASKS times. A 401
// goes through one refresh; a refused one ends the session (at the screen's sign-in prompt when
// `endsAtSignIn`, else the screen keeps its failure and its Retry).
const storedLoadScreen = ({ screen, start, fails, answers, notices, region, loaded, empty, endsAtSignIn = false, act = async () => {}, whileNotLoaded = async () => {}, afterLoaded = async () => {} }) => {
  const failedIn = (page) => page.locator(region).getByRole('alert').filter({ hasText: 'Failed to load' });
  return {
    screen,
    start,
    fails,
    answers,
    notices,
    extraForms: MORE_FORMS,
    act,
    async busy(page) {
      await assertBusy(page, { empty });
      await whileNotLoaded(page);
    },
    async failed(page, form) {
      if (form.refresh) await until(() => page.evaluate(() => !localStorage.getItem('tsr_user_data')), 'a refused refresh kept the session');
      if (form.refresh && endsAtSignIn) {
        await page.getByRole('button', { name: 'Sign In' }).first().waitFor({ timeout: 30_000 });
      } else {
        await failedIn(page).first().waitFor({ timeout: 30_000 });
        if (empty) assert((await page.getByText(empty).count()) === 0, `a failed load reads "${empty}"`);
        await whileNotLoaded(page);
      }
      // Asked once; a 401 that the renewed session gets again is asked once more after the refresh.
      const asked = await asksOnceQuiet(fails);
      const expected = form.renewed ? 2 : 1;
      assert(asked === expected, `${fails} was asked ${asked} times before the failure showed`);
      storedAsksBeforeGoingOn = asked;
    },
    async goOn(page, form) {
      if (form.refresh && endsAtSignIn) return;
      if (!form.hang) await failedIn(page).first().getByRole('button', { name: 'Retry' }).click();
      await page.locator(region).getByText(loaded).first().waitFor({ timeout: 30_000 });
      assert((await failedIn(page).count()) === 0, 'the failure stays beside what loaded');
      // Retry asked once; a held request was answered where it waited.
      const asked = await asksOnceQuiet(fails);
      const more = form.hang ? asked - 1 : asked - storedAsksBeforeGoingOn;
      assert(more === (form.hang ? 0 : 1), `going on asked ${fails} ${more} more times`);
      await afterLoaded(page, form);
    },
  };
};

// What each screen asks of the service when it works; `fails` names the path of the request that
// gets the failure form.
const SCREENS = [
  {
    screen: 'search question: session create',
    start: '/app/search',
    fails: '/api/v1/search/session/new',
    notices: true,
    // The entry tells a failed create itself.
    tells: (form) => (form.hang ? null : 'Failed to create search session'),
    async act(page) {
      const box = page.getByRole('textbox', { name: 'Search question' });
      await box.waitFor({ timeout: 30_000 });
      await box.fill(QUESTION);
      await box.press('Enter');
    },
    busy: (page) => assertBusy(page),
    async failed(page, form) {
      // A 401 goes through a refresh of the session; refused, it ends the session, and the entry
      // asks the user to sign in again instead of telling the create's failure.
      if (form.refresh) await page.getByRole('dialog').filter({ hasText: 'Sign in to continue searching' }).waitFor({ timeout: 30_000 });
      else await page.getByText('Failed to create search session').first().waitFor({ timeout: 30_000 });
      assert(new URL(page.url()).pathname === '/app/search', `the entry screen was left: ${page.url()}`);
      const kept = await page.getByRole('textbox', { name: 'Search question' }).inputValue();
      assert(kept === QUESTION, `the question is not kept in its box: ${kept}`);
    },
    async goOn(page, form) {
      if (form.refresh) {
        assert(!(await page.evaluate(() => localStorage.getItem('tsr_user_data'))), 'a refused refresh kept the session');
        await page.getByRole('dialog').getByRole('button', { name: 'Sign In' }).waitFor({ timeout: 30_000 });
        return;
      }
      if (form.hang) {
        // The late answer opens the session.
        await page.waitForURL(`**/app/search/${DEEP}**`, { timeout: 30_000 });
        return;
      }
      // The box takes a new Enter once the failed create has cleared its busy state: the user
      // presses it again until the question goes out.
      const box = page.getByRole('textbox', { name: 'Search question' });
      const sent = log.length;
      await until(async () => {
        if (log.slice(sent).some((entry) => entry.path === '/api/v1/search/session/new')) return true;
        await box.press('Enter');
        return false;
      }, 'asking again sends no new session request', 30_000, 1_000);
      await page.waitForURL(`**/app/search/${DEEP}**`, { timeout: 30_000 });
    },
  },
  {
    screen: 'search question: completions',
    start: '/app/search',
    fails: '/api/v1/search/completions',
    notices: true,
    async act(page) {
      const box = page.getByRole('textbox', { name: 'Search question' });
      await box.waitFor({ timeout: 30_000 });
      await box.fill(QUESTION);
      await box.press('Enter');
      await page.waitForURL(`**/app/search/${DEEP}**`, { timeout: 30_000 });
    },
    stream: true,
    // While the question waits for its answer, its stop control shows.
    busy: (page) => page.getByRole('button', { name: 'Stop' }).first().waitFor({ timeout: 30_000 }),
    // A stream is not refreshed: a refused one stops like any other failure, and asking again works.
    async failed(page, form) {
      await page.getByText('Search interrupted').first().waitFor({ timeout: 30_000 });
      await page.locator('.tsr-verifier-round__question', { hasText: QUESTION }).first().waitFor({ timeout: 30_000 });
      assert((await page.getByText('Search Completed').count()) === 0, 'a failed search reads "Search Completed"');
      // A connection closed before any answer is sent again by the browser itself on each of its
      // kept-alive connections; every other form reaches the service exactly once.
      const asked = completionsAsked();
      if (form.fixture !== 'failure-dropped') assert(asked === 1, `the question was sent ${asked} times`);
      askedBeforeGoingOn = asked;
    },
    async goOn(page) {
      const box = page.getByRole('textbox', { name: 'Search question' });
      await box.fill(QUESTION);
      await box.press('Enter');
      await page.waitForSelector('[data-task-status="2"]', { timeout: 40_000 });
      await page.locator('.tsr-verifier-item[data-run-id="ver-1"]').waitFor({ timeout: 40_000 });
      // Nothing was sent on its own after the failure: only the question asked again.
      const asked = completionsAsked();
      assert(asked === askedBeforeGoingOn + 1, `${asked - askedBeforeGoingOn} questions were sent after the failure`);
    },
  },
  {
    screen: 'library items list',
    start: '/app/library',
    fails: '/api/v1/kb/libraries/items',
    notices: true,
    async act() {},
    busy: (page) => assertBusy(page, { empty: 'No items yet' }),
    async failed(page, form) {
      if (form.refresh) {
        // A refused refresh ends the session: the library asks the user to sign in.
        await page.getByText('Sign in to Create Your Own Library.').first().waitFor({ timeout: 30_000 });
        return;
      }
      await page.getByRole('alert').filter({ hasText: 'Failed to load' }).waitFor({ timeout: 30_000 });
      assert((await page.getByText('No items yet').count()) === 0, 'a failed list reads as an empty library');
    },
    async goOn(page, form) {
      if (form.refresh) {
        await page.getByRole('button', { name: 'Sign In' }).first().waitFor({ timeout: 30_000 });
        return;
      }
      if (!form.hang) await page.getByRole('alert').getByRole('button', { name: 'Retry' }).click();
      await page.getByText('Attention Is All You Need').first().waitFor({ timeout: 30_000 });
    },
  },
  {
    screen: 'site paper page',
    start: '/en/paper?pid=3',
    fails: '/api/v1/community/paper/read-page/open',
    // The site's own client tells failures on the page itself, with no notices.
    notices: false,
    async act() {},
    busy: (page) => assertBusy(page),
    async failed(page) {
      await page.getByText('Error loading paper').first().waitFor({ timeout: 30_000 });
      const body = await page.locator('body').innerText();
      assert(!/JSON|Unexpected token|position \d+/.test(body), `the page shows parser words: ${body.slice(0, 400)}`);
    },
    async goOn(page, form) {
      if (!form.hang) await page.getByRole('button', { name: 'Retry' }).click();
      await page.getByText('Sparse Attention for Long-Document Retrieval').first().waitFor({ timeout: 30_000 });
    },
  },
  {
    screen: 'Q&A ask',
    start: '/app/scholar-qa',
    fails: '/api/v1/kb/chat/completions',
    notices: true,
    async act(page) {
      const box = page.getByPlaceholder('Type your question...');
      await box.waitFor({ timeout: 30_000 });
      await page.getByText('Your Library (12 papers with full text)').waitFor({ timeout: 30_000 });
      await box.fill(QA_QUESTION);
      await page.getByRole('button', { name: 'Send' }).click();
    },
    stream: true,
    busy: (page) => page.getByRole('button', { name: 'Stop answering' }).first().waitFor({ timeout: 30_000 }),
    async failed(page) {
      await page.locator('.tsr-qa-interrupted').first().waitFor({ timeout: 30_000 });
      await page.getByText(QA_QUESTION).first().waitFor({ timeout: 30_000 });
    },
    async goOn(page) {
      const box = page.getByPlaceholder('Type your question...');
      await box.fill(QA_QUESTION);
      await page.getByRole('button', { name: 'Send' }).click();
      await page.locator('.tsr-qa-answer strong', { hasText: 'Multi-head' }).waitFor({ timeout: 40_000 });
    },
  },
  {
    screen: 'Q&A ask: session create',
    start: '/app/scholar-qa',
    fails: '/api/v1/kb/chat/session/new',
    notices: true,
    tells: (form) => (form.hang ? null : 'Failed to create the chat session'),
    async act(page) {
      const box = page.getByPlaceholder('Type your question...');
      await box.waitFor({ timeout: 30_000 });
      await box.fill(QA_QUESTION);
      await page.getByRole('button', { name: 'Send' }).click();
    },
    // While the session is being made, Send shows it is busy and the question stays in its box.
    async busy(page) {
      await assertBusy(page);
      const kept = await page.getByPlaceholder('Type your question...').inputValue();
      assert(kept === QA_QUESTION, `the question is not kept while it waits: ${kept}`);
    },
    async failed(page) {
      // A refused session is told by the session's end notice alone (the table's notice check
      // counts the notices); either one tells of this failure.
      await until(
        () => page.evaluate((ended) => window.__notices.some((n) => n.includes('Failed to create the chat session') || n.includes(ended)), SESSION_ENDED),
        'no failure notice',
      );
      assert(new URL(page.url()).pathname === '/app/scholar-qa', `the question page was left: ${page.url()}`);
      const kept = await page.getByPlaceholder('Type your question...').inputValue();
      assert(kept === QA_QUESTION, `the question is not kept in its box: ${kept}`);
    },
    async goOn(page, form) {
      if (!form.hang && (await page.evaluate(() => !localStorage.getItem('tsr_user_data')))) {
        // A refused session ends: asking again asks the user to sign in and sends nothing.
        const created = log.filter((entry) => entry.path === '/api/v1/kb/chat/session/new').length;
        await page.getByRole('button', { name: 'Send' }).click();
        await page.getByRole('dialog').filter({ hasText: 'Sign in to continue searching' }).waitFor({ timeout: 30_000 });
        const again = log.filter((entry) => entry.path === '/api/v1/kb/chat/session/new').length - created;
        assert(again === 0, `asking again after the session ended sent ${again} creates`);
        return;
      }
      if (!form.hang) await page.getByRole('button', { name: 'Send' }).click();
      // The late answer (or asking again) opens the session and its answer.
      await page.waitForURL(`**/app/scholar-qa/${QA_SESSION}**`, { timeout: 30_000 });
      await page.locator('.tsr-qa-answer strong', { hasText: 'Multi-head' }).waitFor({ timeout: 40_000 });
    },
  },
  {
    screen: 'Q&A ask: library count',
    start: '/app/scholar-qa',
    fails: '/api/v1/kb/libraries/indexed_count',
    notices: true,
    async act() {},
    // While the count is on its way the library button names no number.
    async busy(page) {
      await page.getByRole('button', { name: 'Your Library', exact: true }).waitFor({ timeout: 30_000 });
      assert((await page.getByText(/Your library is empty/).count()) === 0, 'a count still loading reads as an empty library');
    },
    async failed(page) {
      await page.getByText('Failed to load the index count').waitFor({ timeout: 30_000 });
      for (const wrong of [/papers with full text/, /Your library is empty/])
        assert((await page.getByText(wrong).count()) === 0, `a failed count shows ${wrong}`);
    },
    async goOn(page, form) {
      // The count is asked once per visit: coming back asks again.
      if (!form.hang) await page.reload({ waitUntil: 'load' });
      if (await page.evaluate(() => !localStorage.getItem('tsr_user_data'))) {
        await page.getByRole('button', { name: 'Sign In' }).first().waitFor({ timeout: 30_000 });
        return;
      }
      await page.getByText('Your Library (12 papers with full text)').waitFor({ timeout: 30_000 });
    },
  },
  {
    screen: 'review: stream',
    start: `/app/survey/9/${REVIEW}`,
    fails: '/api/v1/search/survey/v2',
    notices: true,
    // The review tells a failed stream in its own notice; a stream answered 200 that ended without
    // its events (a page or broken text in place of the events) only by its stopped state.
    tells: (form) => {
      if (form.hang) return 'The review received nothing for too long and was stopped. Please try again.';
      const endedWithoutEvents =
        form.fixture?.startsWith('survey-run-') || ['failure-html-page', 'failure-invalid-json', 'survey-preview-run'].includes(form.fixture);
      return endedWithoutEvents ? null : 'Survey generation failed. Please try again.';
    },
    async act() {},
    stream: true,
    // Streams that answer with no event at all, beside the forms every screen gets.
    extraForms: [
      { form: 'empty stream', fixture: 'survey-run-empty', notice: null },
      { form: 'comments only', fixture: 'survey-run-comments-only', notice: null },
      { form: 'carriage-return line ends', fixture: 'survey-run-cr-only', notice: null },
      // A whole run with its done record, but of another review session: nothing of this review.
      { form: "another review's events", fixture: 'survey-preview-run', notice: null },
    ],
    busy: (page) => page.locator('.survey-mask .ant-spin-spinning').first().waitFor({ timeout: 30_000 }),
    async failed(page, form) {
      await page.getByText(REVIEW_STOPPED).first().waitFor({ timeout: 30_000 });
      await page.locator('.survey-interrupted').getByRole('button', { name: 'Retry' }).waitFor({ timeout: 30_000 });
      assert((await page.getByText(/Analyzing/).count()) === 0, 'a stopped review still reads "Analyzing..."');
      const header = await page.locator('.survey-header').innerText();
      assert(!header.includes('Loading...'), `the header still reads "Loading..." beside the failure: ${header}`);
      const loading = await page.locator('.survey-header [aria-busy="true"], #surveyMenuWrapper [aria-busy="true"], .survey-mask').count();
      assert(loading === 0, `${loading} loading signs beside the failure`);
      if (form.hang) {
        const idle = 'The review received nothing for too long and was stopped. Please try again.';
        await until(() => page.evaluate((text) => window.__notices.some((n) => n.includes(text)), idle), 'no idle-limit notice');
      }
      const shown = await page.evaluate(() => window.__notices);
      const raw = shown.filter((n) => RAW_WORDS.test(n));
      assert(raw.length === 0, `notices in raw words: ${raw.join(' | ')}`);
      const asked = log.slice(caseStart).filter((entry) => entry.path === '/api/v1/search/survey/v2').length;
      if (form.fixture !== 'failure-dropped') assert(asked === 1, `the review run was sent ${asked} times`);
    },
    async goOn(page) {
      await page.locator('.survey-interrupted').getByRole('button', { name: 'Retry' }).click();
      await page.getByRole('heading', { name: REVIEW_TITLE }).first().waitFor({ timeout: 40_000 });
      await page.locator('.reference-item').first().waitFor({ timeout: 40_000 });
    },
  },
  // The review's stored runs: asked once when the review opens. A failure says so with Retry (never
  // an analysis in progress) and is not asked again by itself; with no answer the page is loading,
  // with no progress of an analysis not begun. A 401 goes through one refresh of the session.
  {
    screen: 'review: stored runs',
    start: `/app/survey/9/${REVIEW}`,
    fails: `/api/v1/search/runs/${REVIEW}`,
    extraForms: MORE_FORMS,
    countsAsks: true,
    notices: true,
    async act() {},
    async busy(page) {
      await page.locator('.survey-looking .ant-spin-spinning').waitFor({ timeout: 30_000 });
      assert((await page.getByText(/Analyzing/).count()) === 0, 'a review whose runs are not known yet reads "Analyzing..."');
    },
    async failed(page, form) {
      if (form.refresh) {
        await until(() => page.evaluate(() => !localStorage.getItem('tsr_user_data')), 'a refused refresh kept the session');
      } else {
        await page.getByRole('alert').filter({ hasText: 'Failed to load' }).waitFor({ timeout: 30_000 });
        assert((await page.getByText(/Analyzing/).count()) === 0, 'a review whose runs failed reads "Analyzing..."');
      }
      await assertAsksBounded(page);
      if (!form.refresh) {
        const asked = caseAsks.filter((ask) => ask.path === this.fails).length;
        assert(asked === (form.renewed ? 2 : 1), `the runs were asked ${asked} times`);
      }
    },
    async goOn(page, form) {
      if (form.refresh) {
        await page.getByRole('button', { name: 'Sign In' }).first().waitFor({ timeout: 30_000 });
        return;
      }
      if (!form.hang) await page.getByRole('alert').filter({ hasText: 'Failed to load' }).getByRole('button', { name: 'Retry' }).click();
      await page.getByRole('heading', { name: REVIEW_TITLE }).first().waitFor({ timeout: 40_000 });
    },
  },
  // The review panel beside a finished search with two perfect papers, whose review session holds a
  // stored preview: the preview's replay failing, cut or silent is told in the panel with Retry
  // (never "Generating a survey..."), and Retry replays it.
  {
    screen: 'review panel: stored preview',
    start: `/app/search/${DEEP}`,
    fails: '/api/v1/search/survey/v2/refresh',
    answers: PANEL_ANSWERS,
    countsAsks: true,
    notices: true,
    // The panel's failed state, in place of the preview, is the failure's one notice.
    tells: null,
    stream: true,
    // Replays that answer with nothing of this review, beside the forms every screen gets.
    extraForms: [
      { form: 'empty stream', fixture: 'survey-run-empty', notice: null },
      { form: "another review's events", fixture: 'survey-preview-run', notice: null },
    ],
    async act(page) {
      await page.getByText('Verify paper ver-3').first().waitFor({ timeout: 30_000 });
    },
    busy: (page) => page.locator('.survey-graph-bar').filter({ hasText: PANEL_GENERATING }).waitFor({ timeout: 30_000 }),
    async failed(page, form) {
      await panelFailed(page, PANEL_LOAD_FAILED);
      await assertAsksBounded(page);
      const asked = caseAsks.filter((ask) => ask.path === this.fails).length;
      assert(asked === 1, `the preview was replayed ${asked} times`);
    },
    async goOn(page) {
      await panelRetry(page);
    },
  },
  // The same panel when its review session's runs cannot be read: told with Retry, not asked again
  // by itself; a 401 goes through one refresh of the session.
  {
    screen: 'review panel: runs',
    start: `/app/search/${DEEP}`,
    fails: `/api/v1/search/runs/${REVIEW}`,
    extraForms: MORE_FORMS,
    answers: PANEL_ANSWERS,
    countsAsks: true,
    notices: true,
    async act(page) {
      await page.getByText('Verify paper ver-3').first().waitFor({ timeout: 30_000 });
    },
    busy: (page) => page.locator('.survey-graph-bar').filter({ hasText: PANEL_GENERATING }).waitFor({ timeout: 30_000 }),
    async failed(page, form) {
      if (form.refresh) await until(() => page.evaluate(() => !localStorage.getItem('tsr_user_data')), 'a refused refresh kept the session');
      await panelFailed(page, PANEL_LOAD_FAILED);
      await assertAsksBounded(page);
      if (!form.refresh) {
        const asked = caseAsks.filter((ask) => ask.path === this.fails).length;
        assert(asked === (form.renewed ? 2 : 1), `the runs were asked ${asked} times`);
      }
    },
    async goOn(page, form) {
      if (!form.hang) await panelRetry(page);
      else await page.locator('.survey-graph-title').filter({ hasText: REVIEW_TITLE }).waitFor({ timeout: 40_000 });
      if (form.refresh) await page.getByRole('button', { name: 'Sign In' }).first().waitFor({ timeout: 30_000 });
    },
  },
  // A finished idea whose workflow read fails: told with Retry, never as an idea being generated
  // ("This will take approximately 10-20 minutes"); read again later and later, and no more once the
  // session was refused. Retry shows the idea.
  {
    screen: 'idea page',
    start: '/app/agents/idea-discovery/wf-idea-done',
    fails: '/api/v1/paperbypass/workflows/wf-idea-done',
    extraForms: MORE_FORMS,
    countsAsks: true,
    notices: true,
    async act() {},
    async busy(page) {
      await page.locator('.tsr-idea-loading .ant-spin-spinning').waitFor({ timeout: 30_000 });
      assert((await page.getByText(IDEA_WAITING).count()) === 0, 'an idea not read yet reads as being generated');
    },
    async failed(page, form) {
      if (form.refresh) {
        await page.getByText('Sign in to create your own research ideas').waitFor({ timeout: 30_000 });
      } else {
        await page.getByRole('alert').filter({ hasText: 'The research idea could not be loaded' }).waitFor({ timeout: 30_000 });
        assert((await page.getByText(IDEA_WAITING).count()) === 0, 'a failed read shows the idea as being generated');
      }
      await assertAsksBounded(page);
      // After a failure the next read waits twice the 5 s pace, then twice that: two reads in the
      // window (each of a renewed 401 asked twice), one once the session was refused.
      const asked = caseAsks.filter((ask) => ask.path === this.fails).length;
      const most = form.refresh ? 1 : form.renewed ? 4 : 2;
      assert(asked <= most, `the workflow was read ${asked} times`);
    },
    async goOn(page, form) {
      if (form.refresh) {
        await page.getByRole('button', { name: 'Sign In' }).first().waitFor({ timeout: 30_000 });
        return;
      }
      // The back-off's own next read may come first and show the idea: Retry is pressed while offered.
      await retryUntil(page.getByRole('alert').getByRole('button', { name: 'Retry' }), page.getByRole('button', { name: 'Implement and Verify' }));
    },
  },
  // A running reproduction whose status read fails before its first answer: told with Retry; read
  // again later and later (from twice its 10 s pace), no more once the session was refused.
  {
    screen: 'reproduction status poll',
    start: '/app/tavrix/wf-tx-run',
    fails: '/api/v1/paperbypass/workflows/wf-tx-run',
    extraForms: MORE_FORMS,
    countsAsks: true,
    notices: true,
    async act() {},
    busy: (page) => assertBusy(page),
    async failed(page, form) {
      await page.getByRole('dialog').getByText('Failed to load workflow').waitFor({ timeout: 30_000 });
      await page.getByText('Failed to load data').first().waitFor({ timeout: 30_000 });
      if (form.refresh) await until(() => page.evaluate(() => !localStorage.getItem('tsr_user_data')), 'a refused refresh kept the session');
      await assertAsksBounded(page);
      // After a failure the next read waits twice the 10 s pace: two reads in the window (each of a
      // renewed 401 asked twice), one once the session was refused.
      const asked = caseAsks.filter((ask) => ask.path === this.fails).length;
      const most = form.refresh ? 1 : form.renewed ? 4 : 2;
      assert(asked <= most, `the workflow was read ${asked} times`);
    },
    async goOn(page, form) {
      await retryUntil(page.getByRole('dialog').getByRole('button', { name: 'Retry' }), page.getByRole('heading', { name: 'Transformer & BLEU' }).first());
      if (form.refresh) await page.getByRole('button', { name: 'Sign In' }).first().waitFor({ timeout: 30_000 });
    },
  },
  listScreen({
    screen: 'search history',
    start: '/app/search',
    fails: '/api/v1/search/sessions/list',
    loaded: 'graph neural networks',
    empty: 'No search history',
  }),
  // The session page's stored history (asked once by the "/app" frame when the session opens): a
  // skeleton while it loads, "Failed to load" with Retry in the result column when it fails (never
  // an empty session), the session's rounds after Retry. A 401 goes through one refresh first: a
  // refused refresh ends the session (the sidebar offers Sign In) and the page still says the load
  // failed; a 401 that the renewed session gets again keeps the session.
  {
    screen: 'session page history',
    start: `/app/search/${DEEP}`,
    fails: '/api/v1/search/history',
    extraForms: MORE_FORMS,
    // The session has rounds to show once its history loads.
    answers: { '/api/v1/search/history': 'search-history' },
    notices: true,
    async act() {},
    busy: (page) => assertBusy(page),
    async failed(page, form) {
      const failed = page.locator('.tsr-session-main').getByRole('alert').filter({ hasText: 'Failed to load' });
      await failed.waitFor({ timeout: 30_000 });
      for (const text of ['Verify paper ver-1', 'Search Completed']) {
        assert((await page.getByText(text).count()) === 0, `a failed history shows "${text}"`);
      }
      const signedIn = () => page.evaluate(() => !!localStorage.getItem('tsr_user_data'));
      const asked = () => sessionHistoryAsks().length;
      const refreshes = () => log.slice(caseStart).filter((entry) => entry.path === '/api/v1/auth/user/refresh').length;
      if (form.refresh) {
        await until(async () => !(await signedIn()), 'a refused refresh kept the session');
      } else if (form.renewed) {
        // Asked, refused, renewed once, asked once more.
        assert(asked() === 2 && refreshes() >= 1, `history asked ${asked()} times, ${refreshes()} refreshes`);
        assert(await signedIn(), 'a renewed session was ended');
      } else if (form.fixture !== 'failure-dropped') {
        // A connection closed before any answer may be sent again by the browser itself.
        const times = asked();
        assert(times === 1, `the history was asked ${times} times`);
      }
      historyAskedBeforeGoingOn = asked();
    },
    async goOn(page, form) {
      if (!form.hang) {
        await page.locator('.tsr-session-main').getByRole('alert').filter({ hasText: 'Failed to load' }).getByRole('button', { name: /Retry/ }).click();
      }
      await page.getByText('Verify paper ver-1').first().waitFor({ timeout: 30_000 });
      const failedShown = await page.locator('.tsr-session-main').getByRole('alert').filter({ hasText: 'Failed to load' }).count();
      assert(failedShown === 0, 'the failure stays beside the loaded history');
      if (form.refresh) await page.getByRole('button', { name: 'Sign In' }).first().waitFor({ timeout: 30_000 });
      // Retry asked once; a held request was answered where it waited (the stand-in logs it then).
      // After a refused refresh the sign-in watch may end the session once more after Retry: the
      // page then selects its session again and asks its history once more, as the new visitor.
      const asked = sessionHistoryAsks().filter((entry) => !entry.held).length;
      const more = form.hang ? asked - 1 : asked - historyAskedBeforeGoingOn;
      const allowed = form.hang ? [0] : form.refresh ? [1, 2] : [1];
      assert(allowed.includes(more), `going on asked the history ${more} more times`);
    },
  },
  listScreen({ screen: 'trash', start: '/app/library/trash', fails: '/api/v1/kb/trash/trash/items', loaded: 'A trashed paper' }),
  listScreen({
    screen: 'notifications',
    start: '/app/search',
    fails: '/api/v1/auth/user/notification/list',
    loaded: NOTIFICATION,
    empty: 'No notifications',
    tells: (form) => (form.hang ? null : 'Failed to load notifications, please try again'),
    act: (page) => page.getByRole('button', { name: 'Notifications' }).first().click({ timeout: 30_000 }),
  }),
  listScreen({ screen: 'projects', start: '/app/projects', fails: '/api/v1/kb/collections/roots', loaded: 'R&D + Safety', empty: 'No projects yet', places: 2 }),
  listScreen({ screen: 'agent history', start: '/app/agent', fails: '/api/v1/paperbypass/workflows', loaded: 'GPU reproduction of GAT', empty: 'No history yet' }),
  // The reader's failed state: its own title, the service's message only when it is a sentence,
  // and Retry. Its page, outside the workspace's layout, has no network notice: the failed state is
  // the failure's one notice.
  {
    screen: 'reader: the item',
    start: '/app/library/files/srv-1',
    fails: '/api/v1/kb/items/srv-1',
    notices: true,
    tells: null,
    waitsInFrame: true,
    async act() {},
    busy: (page) => assertBusy(page),
    async failed(page) {
      await page.getByText('The item could not be loaded').first().waitFor({ timeout: 30_000 });
      await page.getByRole('button', { name: 'Retry' }).first().waitFor({ timeout: 30_000 });
      const body = await page.locator('body').innerText();
      assert(!NOTICE_RAW_WORDS.test(body) && !/store unavailable|quota exhausted/.test(body), `the reader shows raw words: ${body.slice(0, 400)}`);
    },
    async goOn(page, form) {
      if (!form.hang) await page.getByRole('button', { name: 'Retry' }).first().click();
      await page.getByText(SERVICE_ITEM).first().waitFor({ timeout: 30_000 });
    },
  },
  // Actions whose screen tells the failure in a notice of its own, in place of the network notice.
  {
    screen: 'trash: restore',
    start: '/app/library/trash',
    fails: '/api/v1/kb/trash/trash/items/batch/restore',
    notices: true,
    tells: (form) => (form.hang ? null : 'Restore failed'),
    async act(page) {
      const row = page.getByRole('row').filter({ hasText: 'A trashed paper' });
      await row.getByRole('checkbox').check({ timeout: 30_000 });
      await page.getByRole('button', { name: 'Restore' }).click();
    },
    busy: (page) => page.locator('button.ant-btn-loading', { hasText: 'Restore' }).waitFor({ timeout: 30_000 }),
    async failed(page) {
      await page.getByRole('row').filter({ hasText: 'A trashed paper' }).waitFor({ timeout: 30_000 });
      await until(() => page.evaluate(() => window.__notices.includes('Restore failed')), 'no "Restore failed" notice');
    },
    async goOn(page, form) {
      if (!form.hang) await page.getByRole('button', { name: 'Restore' }).click();
      await until(() => page.evaluate(() => window.__notices.includes('Restored')), 'the restore did not go through');
    },
  },
  {
    screen: 'library: delete',
    start: '/app/library',
    fails: '/api/v1/kb/items/batch/delete',
    notices: true,
    tells: (form) => (form.hang ? null : 'Failed to delete from the library list'),
    act: (page) => deleteLibraryRow(page),
    busy: (page) => page.locator('.ant-modal-confirm button.ant-btn-loading').waitFor({ timeout: 30_000 }),
    async failed(page) {
      await until(() => page.evaluate(() => window.__notices.includes('Failed to delete from the library list')), 'no delete failure notice');
      await page.getByRole('row').filter({ hasText: SERVICE_ITEM }).first().waitFor({ timeout: 30_000 });
    },
    async goOn(page, form) {
      const sent = () => log.slice(caseStart).filter((entry) => entry.path === '/api/v1/kb/items/batch/delete' && !entry.held && !entry.aborted).length;
      const before = sent();
      if (!form.hang) await deleteLibraryRow(page);
      await until(() => sent() > before || (form.hang && sent() >= 1), 'deleting again sent nothing');
      await page.locator('.ant-modal-confirm').waitFor({ state: 'detached', timeout: 30_000 });
    },
  },
  {
    screen: 'projects: create',
    start: '/app/projects',
    fails: '/api/v1/kb/collections/project/new',
    notices: true,
    tells: (form) => (form.hang ? null : 'Failed to create the project'),
    async act(page) {
      await page.getByRole('button', { name: '+ New Project' }).click({ timeout: 30_000 });
      const dialog = page.getByRole('dialog').filter({ hasText: 'Create New Project' });
      await dialog.getByPlaceholder('e.g., LLM Safety Research').fill('Safety');
      await dialog.getByPlaceholder('Brief description of this project...').fill('Evals');
      await dialog.getByRole('button', { name: 'Create Project' }).click();
    },
    busy: (page) => page.getByRole('dialog').locator('button.ant-btn-loading', { hasText: 'Create Project' }).waitFor({ timeout: 30_000 }),
    async failed(page) {
      await until(() => page.evaluate(() => window.__notices.includes('Failed to create the project')), 'no create failure notice');
      // The dialog stays with what the user typed.
      const name = await page.getByRole('dialog').getByPlaceholder('e.g., LLM Safety Research').inputValue();
      assert(name === 'Safety', `the dialog lost the name: "${name}"`);
    },
    async goOn(page, form) {
      if (!form.hang) await page.getByRole('dialog').getByRole('button', { name: 'Create Project' }).click();
      await page.getByRole('dialog').filter({ hasText: 'Create New Project' }).waitFor({ state: 'detached', timeout: 30_000 });
    },
  },
  // The upload shelf says which file was not added and why: it is the failure's one notice.
  {
    screen: 'library: upload',
    start: '/app/library',
    fails: '/api/v1/kb/items/oss-credential',
    notices: true,
    tells: null,
    async act(page) {
      await page.getByRole('row').filter({ hasText: SERVICE_ITEM }).first().waitFor({ timeout: 30_000 });
      await page.getByRole('button', { name: /Add/ }).first().click();
      await page.getByTestId('upload-input-header-add-file').setInputFiles(`${repo}/tests/fixtures/pdf/one-page.pdf`);
    },
    busy: (page) => page.getByRole('status', { name: 'Uploads' }).locator('.ant-progress').waitFor({ timeout: 30_000 }),
    async failed(page) {
      const shelf = page.getByRole('status', { name: 'Uploads' });
      await shelf.getByText('one-page.pdf was not added to your library.').waitFor({ timeout: 30_000 });
      await shelf.getByText('The server did not accept the upload.').waitFor({ timeout: 30_000 });
    },
    async goOn(page, form) {
      // Retry asks for the credential again and gets past it (the recorded object store does not
      // answer: the shelf names that step next).
      const asked = () => log.slice(caseStart).filter((entry) => entry.path === '/api/v1/kb/items/oss-credential' && !entry.held).length;
      const before = asked();
      const shelf = page.getByRole('status', { name: 'Uploads' });
      if (!form.hang) await shelf.getByRole('button', { name: 'Retry one-page.pdf' }).click();
      await until(() => asked() > before || (form.hang && asked() >= 1), 'Retry asked for no credential');
      await shelf.getByText('The file could not be sent to the server. Check the connection and try again.').waitFor({ timeout: 30_000 });
    },
  },
  // A background call: whatever its answer, the user is told nothing, and the like stays.
  {
    screen: 'tracking: a like',
    start: `/app/search/${DEEP}`,
    fails: '/api/v1/trace/track',
    answers: { '/api/v1/search/history': 'search-history' },
    notices: true,
    tells: null,
    extraForms: [{ form: '202 Accepted', fixture: 'track-accepted', notice: null }],
    async act(page) {
      // The call's end, answered or failed, as the page sees it.
      tracked = new Promise((resolve) => {
        const done = (request) => request.url().includes('/api/v1/trace/track') && resolve();
        page.on('requestfinished', done);
        page.on('requestfailed', done);
      });
      await likeButton(page).click({ timeout: 30_000 });
    },
    busy: (page) => until(async () => (await likeButton(page).getAttribute('aria-pressed')) === 'true', 'the like is not shown'),
    async failed(page) {
      await tracked;
      assert((await likeButton(page).getAttribute('aria-pressed')) === 'true', 'the like did not stay');
    },
    async goOn(page) {
      await likeButton(page).click();
      await until(async () => (await likeButton(page).getAttribute('aria-pressed')) === 'false', 'the like was not taken back');
    },
  },
  // A stored Q&A session opened by its address: a skeleton while its history loads, "Failed to
  // load" with Retry in the conversation's place when it fails (never an empty conversation), and
  // Send held meanwhile, so a question typed there cannot start a new session; after Retry the
  // stored rounds show and a follow-up continues the stored session.
  storedLoadScreen({
    screen: 'Q&A stored session history',
    start: `/app/scholar-qa/${QA_SESSION}`,
    fails: '/api/v1/kb/chat/history',
    answers: { '/api/v1/kb/chat/history': 'scholar-history-nested' },
    notices: true,
    region: '.tsr-answer-rounds',
    loaded: QA_QUESTION,
    async whileNotLoaded(page) {
      const box = page.getByPlaceholder('Type your question...');
      await box.fill('a follow-up');
      assert(await page.getByRole('button', { name: 'Send' }).isDisabled(), 'Send takes a question before the stored conversation is in');
      assert((await page.getByText(QA_QUESTION).count()) === 0, 'the stored question shows beside a history that is not in');
    },
    async afterLoaded(page, form) {
      // A visitor (the refused refresh ended the session) is asked to sign in instead.
      if (form.refresh) return;
      const asked = () => log.slice(caseStart).filter((entry) => entry.path === '/api/v1/kb/chat/completions');
      await page.getByPlaceholder('Type your question...').fill('a follow-up');
      await page.getByRole('button', { name: 'Send' }).click();
      await until(() => asked().length === 1, 'the follow-up was not sent');
      const body = JSON.parse(asked()[0].body || '{}');
      assert(body.session_id === QA_SESSION, `the follow-up went to session ${body.session_id}`);
      const created = log.slice(caseStart).filter((entry) => entry.path === '/api/v1/kb/chat/session/new').length;
      assert(created === 0, `${created} new sessions were made for a stored one`);
    },
  }),
  // A shared search: a skeleton while it loads, "Failed to load" with Retry in the run's place when
  // it fails (never "Searched 0" and three empty steps), its papers after Retry. The shared page's
  // frame has no notice holder: its own failure text is what the user reads.
  storedLoadScreen({
    screen: 'shared search',
    start: `/app/shared/${DEEP}`,
    fails: `/api/v1/search/completion/shared/${DEEP}`,
    notices: false,
    region: '.tsr-shared-page',
    loaded: 'Verify paper ver-1',
    async whileNotLoaded(page) {
      for (const text of ['Searched', 'Task Execution Details']) {
        assert((await page.getByText(text).count()) === 0, `a shared search that is not in reads "${text}"`);
      }
    },
  }),
  // The agent workspace's search-results panel: Loading while its session's history is asked,
  // "Failed to load" with Retry when it fails (never "No data yet"), its papers after Retry (the
  // round the agent left running is resumed then).
  storedLoadScreen({
    screen: 'agent search results',
    start: '/app/agent/wf-agent-search',
    fails: '/api/v1/search/history',
    answers: { '/api/v1/search/history': 'agent-search-history-running', '/api/v1/search/completions': 'agent-search-resume' },
    notices: true,
    region: '.tsr-agent-artifacts',
    loaded: 'Graph Attention Networks',
    empty: 'No data yet',
    act: (page) => page.getByRole('tab', { name: 'Search Results', selected: true }).waitFor({ timeout: 30_000 }),
  }),
  // A project's "Add Experiment" dialog: a spinner while the user's workflows load, "Failed to
  // load" with Retry when they fail (never "No experiments available to add"), the workflows after
  // Retry. A refused session ends at the projects' sign-in prompt.
  storedLoadScreen({
    screen: 'project add-experiment dialog',
    start: '/app/project/p1?t=R%26D%20%2B%20Safety&d=',
    fails: '/api/v1/paperbypass/workflows',
    // The tab's status round answers every experiment as done (its recorded failing one would
    // add a notice of its own to every case).
    answers: { '/api/v1/paperbypass/workflows': 'tavrix-workflows', '/api/v1/paperbypass/workflows/wf-flaky': 'workflow-done' },
    notices: true,
    region: '.ant-modal',
    loaded: 'wf-other',
    empty: 'No experiments available to add',
    endsAtSignIn: true,
    async act(page) {
      await page.getByRole('tab', { name: 'Experiments' }).click({ timeout: 30_000 });
      await page.getByText('Finished').first().waitFor({ timeout: 30_000 });
      await page.getByRole('button', { name: 'Add Experiment' }).click();
    },
  }),
];

// The library's service row the reader and the delete use.
const SERVICE_ITEM = 'Attention Is All You Need';
// Deletes the service row from the library: its delete control, then the confirmation.
async function deleteLibraryRow(page) {
  const row = page.getByRole('row').filter({ hasText: SERVICE_ITEM }).first();
  await row.getByRole('button', { name: 'Delete' }).click({ timeout: 30_000 });
  await page.locator('.ant-modal-confirm').getByRole('button', { name: 'Confirm' }).click();
}
// The first verified paper's like on the session page.
const likeButton = (page) => page.locator('.tsr-verifier-item[data-run-id="ver-1"]').getByRole('button', { name: 'Like', exact: true });
// The tracking case's call, settled.
let tracked = Promise.resolve();

// The recorded answers every screen gets when nothing fails.
const WORKING = {
  '/api/v1/search/session/new': 'search-session-new',
  '/api/v1/search/history': 'search-history-empty',
  '/api/v1/search/completions': 'search-deep-run',
  '/api/v1/kb/libraries/items': 'library-items-page',
  '/api/v1/community/paper/read-page/open': 'site-paper-open',
  '/api/v1/kb/chat/completions': 'scholar-answer',
  '/api/v1/kb/chat/session/new': 'scholar-session-new',
  '/api/v1/kb/chat/history': 'scholar-history-empty',
  '/api/v1/kb/libraries/indexed_count': 'scholar-indexed-count',
  '/api/v1/kb/chat/moderation/text': 'moderation-low',
  '/api/v1/search/sessions/list': 'search-sessions-list',
  '/api/v1/kb/trash/trash/items': 'trash-items',
  '/api/v1/auth/user/notification/list': 'notification-list-single-page',
  '/api/v1/kb/collections/roots': 'project-roots',
  '/api/v1/paperbypass/workflows': 'agent-list',
  [`/api/v1/search/runs/${REVIEW}`]: 'survey-runs-none',
  '/api/v1/search/sessions/info': 'survey-session-info',
  '/api/v1/search/survey/v2': 'survey-full-run',
  '/api/v1/kb/items/srv-1': 'item-detail',
  '/api/v1/kb/trash/trash/items/batch/restore': 'trash-restore-items',
  '/api/v1/kb/items/batch/delete': 'items-batch-delete',
  '/api/v1/kb/collections/project/new': 'project-new',
  '/api/v1/kb/items/oss-credential': 'oss-credential',
  '/api/v1/trace/track': 'track-accepted',
};

// Whether the sidebar starts folded (the page keeps the user's choice across pages).
const sidebarFolded = (folded) => (page) =>
  page.addInitScript((value) => localStorage.setItem('tsr_sidebar_collapsed', JSON.stringify({ value })), folded);

// The screens that ask the service on their own (on mount, or on the user's one click), each with
// the request that is turned away as unauthorized while the refresh is refused too. The session
// ends; after that the screen may ask again once for the visitor (the sign-in changed), and then
// nothing more may go out on its own: `MAX_ASKS` is the most the page may send to any one path.
const REFUSED_SESSION_SCREENS = [
  { screen: 'sidebar search history', start: '/app/search', fails: '/api/v1/search/sessions/list', prepare: sidebarFolded(false) },
  // Folded, the sidebar shows no history (and no sign-in entry): the search screen's own read of
  // the history meets the refusal.
  {
    screen: 'search history, sidebar folded',
    start: '/app/search',
    fails: '/api/v1/search/sessions/list',
    prepare: sidebarFolded(true),
    noSignInEntry: true,
  },
  { screen: 'sidebar Q&A sessions', start: '/app/scholar-qa', fails: '/api/v1/kb/chat/sessions/list' },
  { screen: 'sidebar agent history', start: '/app/agent', fails: '/api/v1/paperbypass/workflows' },
  { screen: 'projects', start: '/app/projects', fails: '/api/v1/kb/collections/roots' },
  // The bell's count fails silently and is not checked against the session: it stays.
  { screen: 'notification count', start: '/app/search', fails: '/api/v1/auth/user/notification/unread-count', keepsSession: true },
  {
    screen: 'notifications drawer',
    start: '/app/search',
    fails: '/api/v1/auth/user/notification/list',
    act: (page) => page.getByRole('button', { name: 'Notifications' }).first().click({ timeout: 30_000 }),
  },
  { screen: 'library items', start: '/app/library', fails: '/api/v1/kb/libraries/items' },
  { screen: 'library collections', start: '/app/library', fails: '/api/v1/kb/collections/all' },
];
const MAX_ASKS = 4;
// No request to the service at all for this long counts as the page having stopped asking; a
// screen that asks in a loop never gets there (one in a loop asked about 75 times a second).
const QUIET_MS = 5_000;

// The answers to the start's own refresh of the stored session: only a refusal ends the session.
const START_REFRESH_FORMS = [
  { form: '400', fixture: 'user-refresh-bad-request', ends: true },
  { form: '403', fixture: 'user-refresh-forbidden', ends: true },
  { form: 'the invalid-token answer', fixture: 'user-refresh-invalid-token', ends: true },
  { form: '401', fixture: 'user-refresh-unauthorized', ends: true },
  { form: '408', fixture: 'user-refresh-timeout', ends: false },
  { form: '429', fixture: 'user-refresh-rate-limited', ends: false },
  { form: '500', fixture: 'user-refresh-server-error', ends: false },
  { form: 'success without data', fixture: 'user-refresh-no-data', ends: false },
  { form: 'an HTML page (502)', fixture: 'user-refresh-bad-gateway', ends: false },
  { form: 'an HTML page (200)', fixture: 'user-refresh-html-page', ends: false },
  { form: 'invalid JSON', fixture: 'user-refresh-invalid-json', ends: false },
  { form: 'no answer', abort: 'failed', ends: false },
];

// The notices one failure gives: the session's end notice when the failure ended the session (a
// 401 whose refresh was refused), else the screen's own when it tells the failure itself (`tells`:
// a text, or a function of the form giving a text or null for none), else the window's network
// notice for the form (none on a screen without the network notices).
function expectedNotices(row, form, sessionEnded) {
  if (sessionEnded) return [SESSION_ENDED];
  const own = typeof row.tells === 'function' ? row.tells(form) : row.tells;
  if (own !== undefined) return own ? [own] : [];
  return row.notices && form.notice ? [form.notice] : [];
}

// Words that never reach the user in a notice: the service's error object, a parser's and the
// transport's own words.
const NOTICE_RAW_WORDS = /\{"code"|JSON|Unexpected token|Failed to fetch/;

// Two turns of the page's event loop with a frame between: a notice raised by what the page
// already received has been drawn after it.
const settled = (page) =>
  page.evaluate(async () => {
    for (let turn = 0; turn < 2; turn += 1)
      await new Promise((resolve) => setTimeout(() => requestAnimationFrame(() => setTimeout(resolve, 0)), 0));
  });

// Exactly the failure's notice, and none in raw words.
async function assertOneNotice(page, row, form) {
  const sessionEnded = !!form.refresh && (await page.evaluate(() => !localStorage.getItem('tsr_user_data')));
  const expected = expectedNotices(row, form, sessionEnded);
  const matches = (shown) => shown.length === expected.length && expected.every((text, at) => shown[at].includes(text));
  if (expected.length) await until(async () => matches(await page.evaluate(() => window.__notices)), `not the notices ${JSON.stringify(expected)}`).catch(() => undefined);
  await settled(page);
  const shown = await page.evaluate(() => window.__notices);
  assert(matches(shown), `notices ${JSON.stringify(shown)}, not ${JSON.stringify(expected)}`);
  const raw = shown.filter((notice) => NOTICE_RAW_WORDS.test(notice));
  assert(raw.length === 0, `notices in raw words: ${raw.join(' | ')}`);
}

// Texts of every antd notice shown on the page, kept after they vanish.
const NOTICE_RECORDER = `
  window.__notices = [];
  new MutationObserver((records) => {
    for (const record of records) for (const node of record.addedNodes) {
      if (!(node instanceof Element)) continue;
      const found = node.matches('.ant-message-notice') ? [node] : [...node.querySelectorAll('.ant-message-notice')];
      for (const notice of found) window.__notices.push(notice.textContent.trim());
    }
  }).observe(document, { childList: true, subtree: true });
`;

// A step that did not find what it waits for: the error, with what the user saw instead (the
// page's text, the notices shown, the address) and a screenshot when screenshots are kept.
const reportSeen = (page, step) => async (error) => {
  await shot(page, `unexpected-${step}-${Date.now()}`);
  const seen = (await page.locator('body').innerText().catch(() => '')).replace(/\s+/g, ' ').slice(0, 600);
  const notices = await page.evaluate(() => window.__notices).catch(() => []);
  throw new Error(`${error.message}\n     address: ${page.url()}\n     seen: ${seen}\n     notices: ${notices.join(' | ')}`);
};

const { test, finish } = suite(shardIndex > 1 ? `failures-${shardIndex}` : 'failures');
// Where the log of the case being walked starts, and how many search questions it had sent when
// its failure showed.
let caseStart = 0;
let askedBeforeGoingOn = 0;
let historyAskedBeforeGoingOn = 0;
// The case's asks for the open session's history (the review panel beside the results asks the same
// path for its own review session's history).
const sessionHistoryAsks = () =>
  log.slice(caseStart).filter((entry) => {
    if (entry.path !== '/api/v1/search/history') return false;
    try {
      return JSON.parse(entry.body || '{}').session_id === DEEP;
    } catch {
      return false;
    }
  });
const completionsAsked = () => log.slice(caseStart).filter((entry) => entry.path === '/api/v1/search/completions').length;
// What the page of the case being walked asked the service, as it asked it: one entry per request
// the page itself sent, from its own request events (a connection closed before any answer is sent
// again by the browser itself, and the stand-in sees those resends too; they are not the page's,
// and neither are the requests of a page left open by an earlier case).
let caseAsks = [];
let storedAsksBeforeGoingOn = 0;
function countPageAsks(page) {
  caseAsks = [];
  page.on('request', (request) => {
    const { pathname } = new URL(request.url());
    if (pathname.startsWith('/api/')) caseAsks.push({ path: pathname, at: Date.now() });
  });
}
const printAsks = (label) => {
  const perPath = {};
  for (const { path } of caseAsks) perPath[path] = (perPath[path] ?? 0) + 1;
  const counts = Object.entries(perPath).sort(([, a], [, b]) => b - a);
  console.log(`       ${label}${counts.map(([path, n]) => `${path.replace('/api/v1/', '')} ${n}`).join(', ')}`);
  for (const [path, n] of counts) assert(n <= MAX_ASKS, `${path} was asked ${n} times`);
};
// How often the page asked `path` once that path has gone quiet (no new ask for QUIET_MS). Every
// path the page asked is printed with its count, and none may have been asked more than MAX_ASKS
// times.
async function asksOnceQuiet(path) {
  let seen = -1;
  let since = Date.now();
  await until(
    () => {
      const n = caseAsks.filter((asked) => asked.path === path).length;
      if (n !== seen) [seen, since] = [n, Date.now()];
      return Date.now() - since >= QUIET_MS;
    },
    `${path} is still being asked`,
    60_000,
    200,
  );
  printAsks('');
  return seen;
}
// The bound on repeats: in ASK_WINDOW_MS of the page's clock no path is asked more than MAX_ASKS
// times. The clock moves a second at a time, each step waiting until the page has been quiet a
// moment, so a try that a failure schedules gets its turn. The counts are printed, per path.
const ASK_WINDOW_MS = 20_000;
async function assertAsksBounded(page) {
  const lastAt = () => caseAsks.at(-1)?.at ?? 0;
  for (let moved = 0; moved < ASK_WINDOW_MS; moved += 1_000) {
    await page.clock.fastForward(1_000);
    await until(() => Date.now() - lastAt() >= 250, 'the page never went quiet', 30_000, 50);
  }
  printAsks(`asks in ${ASK_WINDOW_MS / 1000} s: `);
}
const { server, url: origin, log } = await startStandIn(repo, { staticRoot: dist });
const userDataDir = tempFolder('tsr-e2e-failures-');
let context;
try {
  context = await launchPersistent(repo, userDataDir, { viewport: { width: 1280, height: 800 } });
  // The case being walked: which path fails, with which fixture, and the refresh answer.
  let failing = null;
  // Requests held without an answer, and how to answer each once the case lets them go.
  let held = [];
  // The walked screen's own working answers, over the common ones.
  let rowAnswers = {};
  // When the page last asked the service anything.
  let lastAsked = 0;
  await context.route(`${origin}/api/**`, async (route) => {
    lastAsked = Date.now();
    const request = route.request();
    const { pathname } = new URL(request.url());
    let pick = rowAnswers[pathname] ?? WORKING[pathname];
    if (failing && pathname === failing.path) {
      failing.hit = true;
      failing.times?.push(Date.now());
      if (failing.abort) {
        // The stand-in's log shows the request all the same.
        log.push({ path: pathname, method: request.method(), body: request.postData() ?? '', aborted: true });
        await route.abort(failing.abort);
        return;
      }
      if (failing.hang) {
        log.push({ path: pathname, method: request.method(), body: request.postData() ?? '', held: true });
        held.push(() => route.continue({ headers: pick ? { ...request.headers(), 'x-fixture': pick } : request.headers() }));
        return;
      }
      pick = failing.fixture;
    }
    // The refresh is refused once the screen's request was turned away (the start's own refresh
    // of the stored session is answered as usual, unless the case gives its answer or holds it).
    if (pathname === '/api/v1/auth/user/refresh') {
      if (failing?.refresh && failing.hit) pick = failing.refresh;
      else if (failing?.startRefresh) pick = failing.startRefresh;
      else if (failing?.holdRefresh) {
        log.push({ path: pathname, method: request.method(), held: true });
        held.push((fixture) => route.continue({ headers: { ...request.headers(), 'x-fixture': fixture } }));
        return;
      }
    }
    await route.continue({ headers: pick ? { ...request.headers(), 'x-fixture': pick } : request.headers() });
  });

  for (const row of SCREENS) {
    if (!walks(row.screen)) continue;
    for (const form of [...FORMS, ...(row.extraForms ?? [])]) {
      await test(`${row.screen} × ${form.form}`, async () => {
        failing = { path: row.fails, fixture: form.fixture, refresh: form.refresh, abort: form.abort, hang: form.hang };
        rowAnswers = row.answers ?? {};
        held = [];
        const page = await context.newPage();
        const problems = [];
        page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
        try {
          await storeSignIn(page, { token: SIGNED_IN_TOKEN, user: { name: 'Ada', preferred_username: 'Ada', user_id: 'u-42', team_id: 't-1' } });
          await page.addInitScript(() => {
            localStorage.removeItem('tsr_session_todo');
            localStorage.removeItem('tsr_scholar_sessions');
            // Each case starts with the sidebar open (a search collapses it for the pages after).
            localStorage.removeItem('tsr_sidebar_collapsed');
            localStorage.removeItem('tsr_sidebar_collapsed_custom');
          });
          await page.addInitScript(NOTICE_RECORDER);
          // A case with no answer moves the page's clock past the stream client's idle limit; a
          // screen that counts its asks moves it through the bound's window.
          if (form.hang || row.countsAsks) await page.clock.install();
          const before = log.length;
          caseStart = before;
          countPageAsks(page);
          await page.goto(`${origin}${row.start}`, { waitUntil: 'load' });
          await row.act(page);
          await until(() => log.slice(before).some((entry) => entry.path === row.fails), `no request to ${row.fails}`);
          if (form.hang) {
            await row.busy(page).catch(reportSeen(page, 'busy'));
            await page.clock.fastForward(PAST_STREAM_LIMIT_MS);
            // A stream stops at the limit and says so; a request keeps waiting, still loading.
            if (row.stream) await row.failed(page, form).catch(reportSeen(page, 'failed'));
            else await row.busy(page).catch(reportSeen(page, 'busy after the limit'));
          } else {
            await row.failed(page, form).catch(reportSeen(page, 'failed'));
          }
          await assertOneNotice(page, row, form);
          const text = (await page.locator('body').innerText()).trim();
          // A reader still waiting shows its frame (Back, the zoom) round a spinner, few words.
          if (!(form.hang && row.waitsInFrame)) assert(text.length > 40, `the page is blank: "${text}"`);
          await shot(page, `${row.screen}-${form.form}`.replace(/[^a-z0-9]+/gi, '-'));
          failing = null;
          // The held requests get their answers now: a screen still waiting shows them.
          if (!row.stream) for (const answer of held.splice(0)) await answer().catch(() => undefined);
          await row.goOn(page, form).catch(reportSeen(page, 'go-on'));
          assert(problems.length === 0, problems.join('\n'));
        } finally {
          failing = null;
          await page.close();
        }
      });
    }
  }

  // A page signed in as the sign-in leaves it, with the notice recorder; `problems` gathers its errors.
  const signedInPage = async () => {
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
    await storeSignIn(page, { token: SIGNED_IN_TOKEN, user: { name: 'Ada', preferred_username: 'Ada', user_id: 'u-42', team_id: 't-1' } });
    await page.addInitScript(NOTICE_RECORDER);
    return { page, problems };
  };
  const sessionStored = (page) => page.evaluate(() => !!localStorage.getItem('tsr_user_data') && !!localStorage.getItem('tsr_refresh_token'));
  // How often the page said that the session ended (once per ending, however many calls were refused).
  const endNotices = (page) => page.evaluate((text) => window.__notices.filter((n) => n.includes(text)).length, SESSION_ENDED);

  for (const row of REFUSED_SESSION_SCREENS) {
    if (!walks(row.screen)) continue;
    await test(`${row.screen} × 401${row.keepsSession ? '' : ', refresh refused'}: the screen stops asking`, async () => {
      failing = { path: row.fails, fixture: 'failure-unauthorized', refresh: 'user-refresh-unauthorized', times: [] };
      const { page, problems } = await signedInPage();
      try {
        await row.prepare?.(page);
        const before = log.length;
        await page.goto(`${origin}${row.start}`, { waitUntil: 'load' });
        await row.act?.(page);
        await until(() => failing.hit, `no request to ${row.fails}`);
        // The session ends at the visitor's sign-in entry.
        if (!row.keepsSession) {
          await until(async () => !(await sessionStored(page)), 'a refused refresh kept the session').catch(reportSeen(page, 'signed-out'));
          if (!row.noSignInEntry) await page.getByRole('button', { name: 'Sign In' }).first().waitFor({ timeout: 30_000 }).catch(reportSeen(page, 'sign-in'));
        }
        const quiet = () => Date.now() - lastAsked >= QUIET_MS;
        await until(quiet, `the page is still asking: ${failing.times.length} requests to ${row.fails}`, 60_000, 200);
        // Every path the page asked since it was opened, with how often.
        const perPath = {};
        for (const entry of log.slice(before)) perPath[entry.path] = (perPath[entry.path] ?? 0) + 1;
        const counts = Object.entries(perPath).sort(([, a], [, b]) => b - a);
        console.log(`       ${counts.map(([path, n]) => `${path.replace('/api/v1/', '')} ${n}`).join(', ')}`);
        for (const [path, n] of counts) assert(n <= MAX_ASKS, `${path} was asked ${n} times`);
        assert((perPath['/api/v1/auth/user/refresh'] ?? 0) <= 2, `the session was refreshed ${perPath['/api/v1/auth/user/refresh']} times`);
        if (row.keepsSession) assert(await sessionStored(page), 'the session is gone');
        const told = await endNotices(page);
        assert(told === (row.keepsSession ? 0 : 1), `the end of the session was told ${told} times`);
        const text = (await page.locator('body').innerText()).trim();
        assert(text.length > 40, `the page is blank: "${text}"`);
        await shot(page, `refused-session-${row.screen}`.replace(/[^a-z0-9]+/gi, '-'));
        assert(problems.length === 0, problems.join('\n'));
      } finally {
        failing = null;
        await page.close();
      }
    });
  }

  const startRefresh = walks('start refresh');
  for (const { form, fixture, abort, ends } of START_REFRESH_FORMS) {
    if (!startRefresh) continue;
    await test(`start refresh answered ${form}: the session ${ends ? 'ends' : 'is kept'}`, async () => {
      failing = abort ? { path: '/api/v1/auth/user/refresh', abort } : { startRefresh: fixture };
      const { page, problems } = await signedInPage();
      try {
        await page.goto(`${origin}/app/library`, { waitUntil: 'load' });
        if (ends) {
          await page.getByText('Sign in to Create Your Own Library.').first().waitFor({ timeout: 30_000 }).catch(reportSeen(page, 'ended'));
          assert(!(await sessionStored(page)), 'a refused refresh kept the session');
          await until(async () => (await endNotices(page)) > 0, 'the end of the session was not told').catch(reportSeen(page, 'told'));
        } else {
          await page.getByText('Attention Is All You Need').first().waitFor({ timeout: 30_000 }).catch(reportSeen(page, 'kept'));
          assert(await sessionStored(page), 'the stored session is gone');
        }
        const told = await endNotices(page);
        assert(told === (ends ? 1 : 0), `the end of the session was told ${told} times`);
        assert(problems.length === 0, problems.join('\n'));
      } finally {
        failing = null;
        await page.close();
      }
    });
  }

  if (walks('held start refresh')) {
    await test('a start whose refresh is not answered shows the frame at once, then the screen; the late refusal decides', async () => {
      failing = { holdRefresh: true };
      held = [];
      const { page, problems } = await signedInPage();
      try {
        const started = Date.now();
        await page.goto(`${origin}/app/library`, { waitUntil: 'commit' });
        await page.locator('#boot-frame .boot-spinner').waitFor({ timeout: 30_000 });
        const frameMs = Date.now() - started;
        console.log(`       frame shown ${frameMs} ms after the navigation began`);
        assert(frameMs < 10_000, `the frame took ${frameMs} ms`);
        await until(() => held.length === 1, 'the start asked for no refresh');
        // Past the start's bounded wait the library shows, signed in with the stored session.
        await page.getByText('Attention Is All You Need').first().waitFor({ timeout: 30_000 }).catch(reportSeen(page, 'screen'));
        assert(await sessionStored(page), 'the stored session is gone while its refresh is unanswered');
        // The answer, when it comes, decides: a refusal ends the session.
        failing = null;
        for (const answer of held.splice(0)) await answer('user-refresh-unauthorized');
        await page.getByText('Sign in to Create Your Own Library.').first().waitFor({ timeout: 30_000 }).catch(reportSeen(page, 'late refusal'));
        assert(!(await sessionStored(page)), 'the late refusal kept the session');
        assert(problems.length === 0, problems.join('\n'));
      } finally {
        failing = null;
        for (const answer of held.splice(0)) await answer('user-refresh').catch(() => undefined);
        await page.close();
      }
    });
  }
} finally {
  await shutDown(context, server, userDataDir);
}

finish();
