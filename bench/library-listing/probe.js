// Runs in the workspace page of the library listing benchmark (TESSARKA_E2E_APP_SCRIPT). Once the
// app's start has finished it takes the steps a user takes in the library, one after the other:
// the route change to /app/library, a sort by the Title column, page 2, and a search for
// window.benchKeyword. Each step is timed from its action (the route change, the click, the
// search) until the frame after the one in which the table showed the step's rows, no longer
// loading: the route until its first row, the others until their rows replaced the last step's.
// Each step starts with a "[bench] step-start <name>" line, tells its time in a "[bench] step
// {name, ...}" line, and ends with a "[bench] step-end <name>" line once the work it started is
// over (the service's answer written to the local store included), so that the bridge calls of the
// step are the program's bridge lines between its start and its end. A last "[bench] done" line
// says that every step is over.
(() => {
  const report = (what, value) => console.info(`[bench] ${what} ${JSON.stringify(value)}`);
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve(performance.now())));
  const rows = () => Array.from(document.querySelectorAll('.ant-table-tbody .ant-table-row'));
  const titles = () => rows().map((row) => (row.querySelector('td:nth-child(2)')?.textContent ?? '').trim());
  const loading = () => !!document.querySelector('.ant-table .ant-spin-spinning');
  const activePage = () => document.querySelector('.ant-pagination-item-active')?.textContent ?? '';
  const titleHeader = () =>
    Array.from(document.querySelectorAll('th.ant-table-column-has-sorters')).find((th) => (th.textContent ?? '').trim() === 'Title');

  let started;
  const startDone = new Promise((resolve) => { started = resolve; });
  const log = console.log.bind(console);
  console.log = (...args) => {
    if (args[0] === 'App initialization complete') started();
    log(...args);
  };

  // Waits, frame by frame, until `done` holds; answers the time of the frame after (painted).
  async function until(done, limit = 120000) {
    const deadline = performance.now() + limit;
    while (!done()) {
      if (performance.now() > deadline) return null;
      await frame();
    }
    return frame();
  }

  // One step: its action, then the wait for its rows. `shown` tells when the rows are the step's.
  async function step(name, act, shown) {
    report('step-start', name);
    const before = JSON.stringify(titles());
    const t0 = performance.now();
    act();
    const painted = await until(() => !loading() && JSON.stringify(titles()) !== before && shown());
    if (painted === null) {
      report('step-failed', { name, rows: titles().slice(0, 3), loading: loading(), page: activePage() });
      return false;
    }
    const shownRows = titles();
    report('step', { name, ms: Math.round((painted - t0) * 10) / 10, rows: shownRows.length, first: shownRows[0] ?? '' });
    await settled();
    report('step-end', name);
    return true;
  }

  // The service's library requests in flight: a step's page can show before the service answers,
  // and the answer is then written to the local store (bridge calls of the same step).
  let asking = 0;
  const fetchOriginal = window.fetch.bind(window);
  window.fetch = (input, init) => {
    const address = typeof input === 'string' ? input : input?.url ?? String(input);
    if (!address.includes('/kb/libraries/items')) return fetchOriginal(input, init);
    asking += 1;
    return fetchOriginal(input, init).finally(() => {
      asking -= 1;
    });
  };

  // A step is over once nothing loads and no library request is in flight for a few frames in a
  // row (the service's answer, its write to the local store and the local page read again after
  // it come after the first rows).
  async function settled() {
    let quiet = 0;
    while (quiet < 20) {
      quiet = loading() || asking > 0 ? 0 : quiet + 1;
      await frame();
    }
  }

  (async () => {
    // The start may have finished before this script ran; then the timeout stands for it.
    await Promise.race([startDone, sleep(5000)]);
    await sleep(1500);
    const ok =
      (await step(
        'route',
        () => {
          history.pushState(null, '', '/app/library');
          window.dispatchEvent(new PopStateEvent('popstate'));
        },
        () => rows().length > 0,
      )) &&
      (await step('sort', () => titleHeader()?.click(), () => titleHeader()?.getAttribute('aria-sort') === 'ascending')) &&
      (await step('page 2', () => document.querySelector('.ant-pagination-item-2')?.click(), () => activePage() === '2')) &&
      (await step(
        'search',
        () => {
          const input = document.querySelector('input[type="search"], .ant-input-search input');
          const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
          setValue.call(input, window.benchKeyword);
          input.dispatchEvent(new Event('input', { bubbles: true }));
          document.querySelector('.ant-input-search-button')?.click();
        },
        () => activePage() === '1',
      ));
    report('done', { ok });
  })();
})();
