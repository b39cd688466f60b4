// Runs in the workspace page of the journey's program (TESSARKA_E2E_APP_SCRIPT). Once the user is
// signed in it opens the project "p1" in the page's own router, picks its Experiments tab, and
// reports where the experiment card of the finished run stands on the screen (below the 44 px tab
// strip) as "[journey] card {x,y}" in the program's log, so the journey clicks it as a user would.
(() => {
  const report = (what, value) => console.info(`[journey] ${what} ${JSON.stringify(value)}`);
  const STRIP = 44;
  let routed = false;
  let tabbed = false;
  let reported = '';
  const signedIn = () => {
    try {
      return Boolean(JSON.parse(localStorage.getItem('tsr_user_data') || 'null')?.value?.token);
    } catch (_) {
      return false;
    }
  };
  const timer = setInterval(() => {
    if (!signedIn()) return;
    if (!routed) {
      routed = true;
      history.pushState(null, '', '/app/project/p1');
      dispatchEvent(new PopStateEvent('popstate'));
      return;
    }
    if (!tabbed) {
      const tab = Array.from(document.querySelectorAll('[role="tab"]')).find((node) => node.textContent.trim() === 'Experiments');
      if (!tab) return;
      tabbed = true;
      tab.click();
      return;
    }
    const card = Array.from(document.querySelectorAll('.tsr-experiment-card')).find((node) => node.textContent.includes('Transformer & BLEU'));
    if (!card) return;
    const box = card.querySelector('h4').getBoundingClientRect();
    const where = JSON.stringify({ x: Math.round(box.left + 10), y: Math.round(box.top + box.height / 2 + STRIP) });
    if (where !== reported) {
      reported = where;
      report('card', JSON.parse(where));
      clearInterval(timer);
    }
  }, 500);
})();
