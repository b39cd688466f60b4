import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { JSDOM, VirtualConsole } from 'jsdom';
import { describe, expect, it, vi } from 'vitest';
import { LOAD_FAILED_TEXTS } from '../pages/locales.js';
import { retryTarget, startFailurePage } from '../pages/load-failed.js';

const pages = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'pages');
const html = fs.readFileSync(path.join(pages, 'load-failed.html'), 'utf8');
const OWN = 'tessarka-app://localhost';
const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

// The failure page as the shell loads it: its query carries the failing address, the reason and
// the engine's text. `invoke` stands in for the page API (none: a page without it).
/**
 * @param {{ url?: string, reason?: string, detail?: string, lang?: string,
 *   invoke?: (name: string, args: object) => Promise<unknown> }} [options]
 */
function openPage({ url = '', reason = '', detail = '', lang, invoke } = {}) {
  const query = new URLSearchParams({ url, reason, detail }).toString();
  const dom = new JSDOM(html, { url: `http://localhost/shell/load-failed.html?${query}`, virtualConsole: new VirtualConsole() });
  const win = dom.window;
  if (lang !== undefined) win.localStorage.setItem('tsr_lang', JSON.stringify({ value: lang }));
  if (invoke) win.__TESSARKA__ = { core: { invoke } };
  const navigate = vi.fn();
  startFailurePage(win, { navigate });
  const byId = (id) => win.document.getElementById(id);
  const shown = (id) => !byId(id).hidden;
  return { win, byId, shown, navigate, text: (id) => byId(id).textContent };
}

describe('failure page', () => {
  it('says what failed in plain words, in the stored language', () => {
    const cases = [
      { lang: undefined, reason: 'refused', texts: LOAD_FAILED_TEXTS.en, docLang: 'en' },
      { lang: 'en', reason: 'unresolved', texts: LOAD_FAILED_TEXTS.en, docLang: 'en' },
      { lang: 'zh', reason: 'tls', texts: LOAD_FAILED_TEXTS.zh, docLang: 'zh-CN' },
      { lang: 'zh', reason: 'timeout', texts: LOAD_FAILED_TEXTS.zh, docLang: 'zh-CN' },
      { lang: 'en', reason: 'offline', texts: LOAD_FAILED_TEXTS.en, docLang: 'en' },
      // An unknown or missing reason is a failure like any other.
      { lang: 'en', reason: 'nonsense', texts: LOAD_FAILED_TEXTS.en, docLang: 'en', expected: 'other' },
      { lang: 'zh', reason: '', texts: LOAD_FAILED_TEXTS.zh, docLang: 'zh-CN', expected: 'other' },
    ];
    for (const c of cases) {
      const page = openPage({ url: 'http://127.0.0.1:9/x', reason: c.reason, detail: 'Connection refused', lang: c.lang });
      expect(page.text('failureHeading')).toBe(c.texts.heading);
      expect(page.text('failureAddress')).toBe('http://127.0.0.1:9/x');
      expect(page.text('failureReason')).toBe(c.texts.reasons[c.expected ?? c.reason]);
      expect(page.text('failureDetail')).toBe(c.texts.detail.replace('{detail}', 'Connection refused'));
      expect(page.win.document.documentElement.lang).toBe(c.docLang);
      // No title of its own: the tab keeps its title.
      expect(page.win.document.title).toBe('');
    }
  });

  it('offers Retry and the system browser only where the address may go', () => {
    const invoke = () => Promise.resolve(null);
    const cases = [
      { url: 'http://127.0.0.1:9/x', invoke, retry: true, system: true },
      { url: 'https://arxiv.org/pdf/1', invoke, retry: true, system: true },
      // Without the page API there is no way to the system browser.
      { url: 'https://arxiv.org/pdf/1', invoke: undefined, retry: true, system: false },
      // An own address (the page here is not on the own origin) neither loads again nor goes out.
      { url: `${OWN}/en/paper`, invoke, retry: false, system: false },
      { url: 'javascript:alert(1)', invoke, retry: false, system: false },
      { url: 'data:text/html,<b>x</b>', invoke, retry: false, system: false },
      { url: 'file:///etc/passwd', invoke, retry: false, system: false },
      { url: 'not an address', invoke, retry: false, system: false },
      { url: '', invoke, retry: false, system: false },
    ];
    for (const c of cases) {
      const page = openPage({ url: c.url, reason: 'other', invoke: c.invoke });
      expect({ url: c.url, retry: page.shown('failureRetry'), system: page.shown('failureOpenSystem') }).toEqual({
        url: c.url,
        retry: c.retry,
        system: c.system,
      });
    }
  });

  it('loads again an address of its own origin, which never goes to the system browser', () => {
    const page = `${OWN}/shell/load-failed.html?url=x`;
    const cases = [
      [`${OWN}/en/paper?vyd=1`, `${OWN}/en/paper?vyd=1`],
      ['tessarka-app://other/en/paper', null],
      ['https://h/x', 'https://h/x'],
      ['javascript:alert(1)', null],
    ];
    for (const [url, target] of cases) expect([url, retryTarget(url, page)]).toEqual([url, target]);
  });

  it('writes the address and the engine text as text, never as markup', () => {
    const page = openPage({ url: 'http://h/<img src=x onerror=alert(1)>', reason: 'other', detail: '<b>bold</b>' });
    expect(page.byId('failureAddress').children).toHaveLength(0);
    expect(page.text('failureAddress')).toBe('http://h/<img src=x onerror=alert(1)>');
    expect(page.byId('failureDetail').children).toHaveLength(0);
    expect(page.win.document.querySelectorAll('img, b')).toHaveLength(0);
  });

  it('hides the detail line when the engine gave no text', () => {
    const page = openPage({ url: 'http://h/', reason: 'refused' });
    expect(page.shown('failureDetail')).toBe(false);
  });

  it('Retry loads the address in its place once, and shows that it is under way', () => {
    const page = openPage({ url: 'http://127.0.0.1:9/x?a=1#f', reason: 'refused', lang: 'zh' });
    page.byId('failureRetry').click();
    page.byId('failureRetry').click();
    expect(page.navigate).toHaveBeenCalledTimes(1);
    expect(page.navigate).toHaveBeenCalledWith('http://127.0.0.1:9/x?a=1#f');
    expect(page.byId('failureRetry').disabled).toBe(true);
    expect(page.text('failureRetry')).toBe(LOAD_FAILED_TEXTS.zh.retrying);
    expect(page.byId('failureRetry').getAttribute('aria-busy')).toBe('true');
  });

  it('hands an http(s) address to the system browser, and says so when that fails', async () => {
    for (const outcome of ['opened', 'failed']) {
      const invoke = vi.fn(() => (outcome === 'opened' ? Promise.resolve(null) : Promise.reject('no handler')));
      const page = openPage({ url: 'https://arxiv.org/pdf/1', reason: 'unresolved', invoke });
      page.byId('failureOpenSystem').click();
      expect(page.byId('failureOpenSystem').disabled).toBe(true);
      await flush();
      expect(invoke).toHaveBeenCalledTimes(1);
      expect(invoke).toHaveBeenCalledWith('open_system_url', { url: 'https://arxiv.org/pdf/1' });
      expect(page.byId('failureOpenSystem').disabled).toBe(false);
      expect(page.shown('failureNotice')).toBe(outcome === 'failed');
      if (outcome === 'failed') expect(page.text('failureNotice')).toBe(LOAD_FAILED_TEXTS.en.openSystemFailed);
      expect(page.navigate).not.toHaveBeenCalled();
    }
  });

  it('follows a change of the stored language', () => {
    const page = openPage({ url: 'http://h/', reason: 'refused', lang: 'en' });
    page.win.localStorage.setItem('tsr_lang', JSON.stringify({ value: 'zh' }));
    page.win.dispatchEvent(new page.win.StorageEvent('storage', { key: 'tsr_lang' }));
    expect(page.text('failureHeading')).toBe(LOAD_FAILED_TEXTS.zh.heading);
    expect(page.text('failureReason')).toBe(LOAD_FAILED_TEXTS.zh.reasons.refused);
    expect(page.text('failureRetry')).toBe(LOAD_FAILED_TEXTS.zh.retry);
  });

  it('has both languages complete', () => {
    const keys = (texts) => [...Object.keys(texts), ...Object.keys(texts.reasons).map((key) => `reasons.${key}`)].sort();
    expect(keys(LOAD_FAILED_TEXTS.zh)).toEqual(keys(LOAD_FAILED_TEXTS.en));
  });
});
