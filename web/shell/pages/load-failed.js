// The page a tab shows when its address could not be loaded. The shell loads it in the tab's view
// in place of the engine's own error page, with the failing address (`url`), the reason (`reason`,
// one of the keys of LOAD_FAILED_TEXTS.*.reasons) and the engine's own text (`detail`) in its query.
//
// The page is on the own origin, so its query is written as text only, never as markup, and the
// two actions go only where they may: Retry loads the address again when it is an http(s) address
// or one of the own origin, and only an http(s) address goes to the system browser (through the
// shell's open_system_url, which refuses anything else too).
import { LOAD_FAILED_TEXTS } from './locales.js';
import { LANG_STORAGE_KEY, syncDocumentLanguage } from './tabs-language.js';

const isHttp = (address) => address.protocol === 'http:' || address.protocol === 'https:';

function parsed(text) {
  try {
    return new URL(text);
  } catch {
    return null;
  }
}

/** The failure the page's query describes. */
export function readFailure(search) {
  const query = new URLSearchParams(search);
  return { url: query.get('url') || '', reason: query.get('reason') || '', detail: query.get('detail') || '' };
}

/**
 * The address Retry loads: the failing address when it is http(s) or on the origin of `pageHref`
 * (the page's own address), else null. Origins are compared by scheme and host, which the URL
 * parser gives for the own scheme too (its `origin` is opaque there).
 */
export function retryTarget(url, pageHref) {
  const address = parsed(url);
  if (!address) return null;
  if (isHttp(address)) return address.href;
  const own = parsed(pageHref);
  return own && address.protocol === own.protocol && address.host === own.host ? address.href : null;
}

/** Whether the system browser may be offered the address. */
export function opensInSystemBrowser(url) {
  const address = parsed(url);
  return !!address && isHttp(address);
}

function invokeOf(win) {
  const api = win.__TESSARKA__;
  if (!api || !api.core || typeof api.core.invoke !== 'function') return null;
  return (name, args) => {
    try {
      return Promise.resolve(api.core.invoke(name, args));
    } catch (error) {
      return Promise.reject(error);
    }
  };
}

/**
 * Shows the failure of the page's query in `win`'s document; `navigate` loads an address in the
 * page's place (tests give their own).
 */
export function startFailurePage(win, { navigate = (address) => win.location.replace(address) } = {}) {
  const doc = win.document;
  const el = (id) => doc.getElementById(id);
  const parts = {
    heading: el('failureHeading'),
    address: el('failureAddress'),
    reason: el('failureReason'),
    detail: el('failureDetail'),
    retry: el('failureRetry'),
    openSystem: el('failureOpenSystem'),
    notice: el('failureNotice'),
  };
  if (Object.values(parts).some((part) => !part)) return null;

  const failure = readFailure(win.location.search);
  const retryAddress = retryTarget(failure.url, win.location.href);
  const invoke = invokeOf(win);
  const systemBrowser = invoke && opensInSystemBrowser(failure.url);
  const state = { retrying: false, opening: false, openFailed: false };

  function render() {
    const texts = LOAD_FAILED_TEXTS[syncDocumentLanguage(win)] || LOAD_FAILED_TEXTS.en;
    parts.heading.textContent = texts.heading;
    parts.address.textContent = failure.url;
    parts.address.hidden = failure.url === '';
    parts.reason.textContent = texts.reasons[failure.reason] || texts.reasons.other;
    parts.detail.textContent = failure.detail ? texts.detail.replace('{detail}', failure.detail) : '';
    parts.detail.hidden = failure.detail === '';
    parts.retry.hidden = !retryAddress;
    parts.retry.disabled = state.retrying;
    parts.retry.textContent = state.retrying ? texts.retrying : texts.retry;
    parts.retry.setAttribute('aria-busy', String(state.retrying));
    parts.openSystem.hidden = !systemBrowser;
    parts.openSystem.disabled = state.opening;
    parts.openSystem.textContent = texts.openSystem;
    parts.notice.textContent = state.openFailed ? texts.openSystemFailed : '';
    parts.notice.hidden = !state.openFailed;
  }

  parts.retry.addEventListener('click', () => {
    if (!retryAddress || state.retrying) return;
    state.retrying = true;
    render();
    // The failing address takes this page's place in the tab's history; when it fails again, the
    // shell shows this page once more.
    navigate(retryAddress);
  });
  parts.openSystem.addEventListener('click', () => {
    if (!systemBrowser || state.opening) return;
    state.opening = true;
    state.openFailed = false;
    render();
    invoke('open_system_url', { url: failure.url })
      .then(
        () => {
          state.openFailed = false;
        },
        () => {
          state.openFailed = true;
        },
      )
      .then(() => {
        state.opening = false;
        render();
      });
  });
  win.addEventListener('storage', (event) => {
    if (event.key === null || event.key === LANG_STORAGE_KEY) render();
  });

  render();
  return { failure, render };
}

if (typeof window !== 'undefined' && window.document && window.document.getElementById('failureHeading'))
  startFailurePage(window);
