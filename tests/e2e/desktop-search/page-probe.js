// Runs in the workspace page of the journey's program after each of its loads
// (TESSARKA_E2E_PAGE_SCRIPT). It reports as "[journey] ..." lines in the program's log: that it
// runs ("probe", with the page's path), every notice the page shows ("notice"), and each answer
// to the tracking call once the page has had two frames to act on it ("tracked": the status and
// the action tracked).
(() => {
  const report = (what, value) => console.info(`[journey] ${what} ${JSON.stringify(value)}`);
  // A hidden page (the paper's tab in front) draws no frames: the next task is its turn then.
  const afterTwoFrames = () =>
    new Promise((resolve) => {
      if (document.hidden) setTimeout(resolve, 0);
      else requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(resolve, 0)));
      document.addEventListener('visibilitychange', () => setTimeout(resolve, 0), { once: true });
    });

  new MutationObserver((records) => {
    for (const record of records)
      for (const node of record.addedNodes) {
        if (!(node instanceof Element)) continue;
        const found = node.matches('.ant-message-notice') ? [node] : [...node.querySelectorAll('.ant-message-notice')];
        for (const notice of found) report('notice', (notice.textContent ?? '').trim());
      }
  }).observe(document, { childList: true, subtree: true });

  const pageFetch = window.fetch;
  window.fetch = async (input, init) => {
    const address = String(input instanceof Request ? input.url : input);
    if (!address.includes('/api/v1/trace/track')) return pageFetch(input, init);
    let action = '';
    try {
      action = JSON.parse(String(init?.body ?? '{}')).action_type ?? '';
    } catch {
      // not the page's JSON body: the action stays unnamed
    }
    const answer = await pageFetch(input, init);
    void afterTwoFrames().then(() => report('tracked', { status: answer.status, action }));
    return answer;
  };

  report('probe', location.pathname);
})();
