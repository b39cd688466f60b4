// The frame the workspace document paints before its code runs: which one each address gets.
import fs from 'node:fs';
import path from 'node:path';

import { describe, expect, it } from 'vitest';

const html = fs.readFileSync(path.resolve(__dirname, '../../index.html'), 'utf8');
const doc = new DOMParser().parseFromString(html, 'text/html');
const chooser = [...doc.querySelectorAll('head script:not([src])')]
  .map((script) => script.textContent ?? '')
  .find((text) => text.includes('__tessarka_route'));

// The document's own inline script, run as the engine runs it for `address` in a window `width`
// pixels wide with the stored entries given; answers the classes it gives the root element.
function chosen(address: string, width = 1280, stored: Record<string, unknown> = {}): string[] {
  const classes = new Set<string>();
  const location = new URL(address, 'tessarka-app://localhost');
  const localStorage = { getItem: (key: string) => (key in stored ? JSON.stringify(stored[key]) : null) };
  const documentStub = { documentElement: { classList: { add: (...names: string[]) => names.forEach((n) => classes.add(n)) } } };
  new Function('location', 'localStorage', 'window', 'document', chooser ?? '')(location, localStorage, { innerWidth: width }, documentStub);
  return [...classes].sort();
}

const auto = (value: boolean, expiresAtMs?: number) => ({ tsr_sidebar_collapsed: { value, ...(expiresAtMs ? { expiresAtMs } : {}) } });

describe('the boot frame', () => {
  it.each([
    ['the search page', '/app/search', 1280, {}, ['boot-app']],
    ['a session page handed over at start', '/index.html?__tessarka_route=%2Fapp%2Fsearch%2Fs-1%3Fq%3Dx', 1280, {}, ['boot-app']],
    ['the library with the sidebar collapsed', '/app/library', 1280, auto(true), ['boot-app', 'boot-collapsed']],
    ['the user chose to keep it open', '/app/library', 1280, { ...auto(true), tsr_sidebar_collapsed_custom: { value: false } }, ['boot-app']],
    ['a collapse whose record has lapsed', '/app/search', 1280, auto(true, 1), ['boot-app']],
    ['a record that is not a boolean', '/app/search', 1280, { tsr_sidebar_collapsed: { value: 'yes' } }, ['boot-app']],
    ['a narrow window: the header', '/app/search/s-1', 768, auto(true), ['boot-app', 'boot-narrow']],
    ['one pixel wider: the sidebar', '/app/search/s-1', 769, {}, ['boot-app']],
    ['the narrow library: no header either', '/app/library/lib-1', 700, {}, ['boot-app', 'boot-bare', 'boot-narrow']],
    ['the reader: no frame', '/app/library/files/f-1', 1280, {}, []],
    ['the parser: no frame', '/app/library/parser', 1280, {}, []],
    ['a shared search: its own frame', '/app/shared/s-1/title', 1280, {}, []],
    ['the landing page: its own frame', '/scholar-search', 1280, {}, []],
    ['a route handed over for the landing page', '/index.html?__tessarka_route=%2Fscholar-search', 1280, {}, []],
    ['a path that only begins like the app', '/application', 1280, {}, []],
  ])('%s', (_name, address, width, stored, classes) => {
    expect(chosen(address, width, stored)).toEqual(classes);
  });

  it('lies outside the root, which the application replaces, and hides from assistive technology', () => {
    const frame = doc.getElementById('boot-frame');
    expect(frame?.getAttribute('aria-hidden')).toBe('true');
    expect(doc.getElementById('root')?.childNodes).toHaveLength(0);
    expect(doc.getElementById('root')?.contains(frame)).toBe(false);
  });
});
