// Runs in the workspace page of the library route benchmark (TESSARKA_E2E_APP_SCRIPT). Once the
// app's start has finished it changes the route to /app/library and reports, as a "[bench] route"
// line, the milliseconds from the route change until the frame after the one in which page 1's
// first table row was in the document (that frame's paint has happened by then). Then it calls
// list_local_items with the arguments of that page five times in a row and reports their median
// round trip from the page. The page's first visit to the library is the one measured: a later
// visit would first show the rows kept from the previous one.
(() => {
  const report = (what, value) => console.info(`[bench] ${what} ${JSON.stringify(value)}`);
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve(performance.now())));
  const rows = () => document.querySelectorAll('.ant-table-tbody .ant-table-row').length;
  const median = (values) => {
    const sorted = [...values].sort((a, b) => a - b);
    const middle = Math.floor(sorted.length / 2);
    return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
  };
  let started;
  const startDone = new Promise((resolve) => { started = resolve; });
  const log = console.log.bind(console);
  console.log = (...args) => {
    if (args[0] === 'App initialization complete') started();
    log(...args);
  };
  // When the library's load starts, from the route change on (where the time goes).
  let t0 = null;
  const marks = {};
  const info = console.info.bind(console);
  console.info = (...args) => {
    if (t0 !== null && typeof args[0] === 'string' && args[0].startsWith('[library-scope]') && !(args[0] in marks)) {
      marks[args[0]] = Math.round(performance.now() - t0);
    }
    info(...args);
  };
  (async () => {
    // The start may have finished before this script ran; then the timeout stands for it.
    await Promise.race([startDone, sleep(5000)]);
    await sleep(1500);
    const from = location.pathname;
    const waited = Math.round(performance.now());
    t0 = performance.now();
    history.pushState(null, '', '/app/library');
    window.dispatchEvent(new PopStateEvent('popstate'));
    // When the first row entered the document, seen apart from the frames.
    const observer = new MutationObserver(() => {
      if (!('first row in the document' in marks) && rows() > 0) {
        marks['first row in the document'] = Math.round(performance.now() - t0);
        observer.disconnect();
      }
    });
    observer.observe(document.body, { childList: true, subtree: true });
    const deadline = t0 + 120000;
    while (rows() === 0 && performance.now() < deadline) await frame();
    if (rows() === 0) {
      report('route-failed', { from });
      return;
    }
    const painted = await frame();
    const first = document.querySelector('.ant-table-tbody .ant-table-row td:nth-child(2)')?.textContent?.trim() ?? '';
    report('route', { from, ms: Math.round((painted - t0) * 10) / 10, rows: rows(), first, waited, marks });
    const times = [];
    for (let i = 0; i < 5; i += 1) {
      const t = performance.now();
      await window.__TESSARKA__.core.invoke('list_local_items', {
        accountId: window.benchAccountId, libraryId: '__root__', offset: 0, limit: 100,
      });
      times.push(performance.now() - t);
    }
    report('list_local_items', { ms: Math.round(median(times) * 10) / 10 });
  })();
})();
