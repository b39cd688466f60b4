import fs from 'node:fs';
import path from 'node:path';

import { describe, expect, it } from 'vitest';

import { renderWorkspaceDocument } from './workspaceDocument';

const source = fs.readFileSync(path.resolve(__dirname, '../index.html'), 'utf8');
const parse = (env: Record<string, string>) =>
  new DOMParser().parseFromString(renderWorkspaceDocument(source, env), 'text/html');

const TITLE = 'Zudiver Oduzav | Search and Screen Papers with Agentic AI';
const DESCRIPTION = 'You can screen 1000 papers in just 5 minutes with AIto get 20 papers you must read';

describe('the workspace document', () => {
  it('carries the fixed texts and ids, with the pinch-zoom lock as the later viewport', () => {
    const doc = parse({});
    const meta = (selector: string) => doc.querySelector(selector)?.getAttribute('content');
    expect(doc.documentElement.lang).toBe('zh-CN');
    expect(doc.title).toBe(TITLE);
    expect([meta('meta[property="og:title"]'), meta('meta[name="twitter:title"]')]).toEqual([`${TITLE} `, `${TITLE} `]);
    expect(
      ['meta[property="og:description"]', 'meta[name="twitter:description"]', 'meta[name="description"]'].map(meta),
    ).toEqual([DESCRIPTION, DESCRIPTION, DESCRIPTION]);
    expect(meta('meta[name="twitter:card"]')).toBe('summary_large_image');
    const viewports = [...doc.querySelectorAll('meta[name="viewport"]')].map((m) => m.getAttribute('content'));
    expect(viewports).toEqual([
      'width=device-width, initial-scale=1.0',
      'width=device-width, initial-scale=1.0, maximum-scale=1.0, user-scalable=no',
    ]);
    expect(doc.getElementById('root')?.childNodes.length).toBe(0);
    expect(doc.getElementById('canonical-link')?.getAttribute('rel')).toBe('canonical');
  });

  it.each([
    ['no site address', {}, '/assets/icon.png', '/', '/assets/logo.png'],
    [
      'a site address',
      { VITE_DOMAIN_URL: 'https://site.example/' },
      'https://site.example/assets/icon.png',
      'https://site.example',
      'https://site.example/assets/logo.png',
    ],
  ])('addresses with %s', (_name, env, icon, canonical, logo) => {
    const doc = parse(env);
    expect(doc.querySelector('link[rel="icon"]')?.getAttribute('href')).toBe(icon);
    expect(doc.getElementById('canonical-link')?.getAttribute('href')).toBe(canonical);
    expect(doc.getElementById('twitter-image-meta')?.getAttribute('content')).toBe(logo);
  });

  it.each([
    ['an empty tag id loads no tag, but the queue exists', '', 0, false],
    ['a tag id loads and configures the tag', 'AW-12345678901', 1, true],
  ])('%s', (_name, id, tags, configured) => {
    const html = renderWorkspaceDocument(source, { VITE_GTAG_ID: id });
    const doc = parse({ VITE_GTAG_ID: id });
    const loaders = [...doc.querySelectorAll('script[src*="googletagmanager"]')];
    expect(loaders).toHaveLength(tags);
    if (tags) expect(loaders[0].getAttribute('src')).toBe('https://www.googletagmanager.com/gtag/js?id=AW-12345678901');
    expect(html).toContain('window.dataLayer = window.dataLayer || [];');
    expect(html.includes(`gtag('config', "${id}")`)).toBe(configured);
  });
});
