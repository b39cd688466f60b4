import { afterEach, describe, expect, it, vi } from 'vitest';

import { buildNormalizedRouteUrl, normalizeInitialRouteFromQuery } from './initialRoute';

afterEach(() => {
  window.history.replaceState(null, '', '/');
  vi.restoreAllMocks();
});

const here = () => window.location.pathname + window.location.search + window.location.hash;

describe('initial route from the shell', () => {
  it.each([
    ['a route with its own query', '/index.html?__tessarka_route=%2Fapp%2Flibrary%3Fid%3D3', '/app/library?id=3'],
    ['the outer query and fragment', '/index.html?__tessarka_route=%2Fapp%2Fsearch&q=x#top', '/app/search?q=x#top'],
    ['the route\'s own query wins', '/index.html?__tessarka_route=%2Fa%3Fb%3D1&q=x', '/a?b=1'],
    ['other pairs kept byte for byte', '/index.html?x=a%20b+c&__tessarka_route=%2Fp', '/p?x=a%20b+c'],
    ['a sign-in return', '/index.html?__tessarka_route=%2Fapp%2Fsearch%3Fcode%3Dc1%26state%3Ds1', '/app/search?code=c1&state=s1'],
  ])('%s', (_name, start, result) => {
    window.history.replaceState({ keep: 1 }, '', start);
    const entries = window.history.length;
    expect(normalizeInitialRouteFromQuery()).toBe(true);
    expect(here()).toBe(result);
    expect(window.history.length).toBe(entries);
    expect(window.history.state).toEqual({ keep: 1 });
  });

  it.each([
    ['no key', '/app/search?q=1'],
    ['an empty key', '/index.html?__tessarka_route='],
  ])('%s: left alone', (_name, start) => {
    window.history.replaceState(null, '', start);
    expect(normalizeInitialRouteFromQuery()).toBe(false);
    expect(here()).toBe(start);
  });

  it('a route on another origin is refused with a warning', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    window.history.replaceState(null, '', '/index.html?__tessarka_route=https%3A%2F%2Fevil.example%2Fx');
    expect(normalizeInitialRouteFromQuery()).toBe(false);
    expect(warn.mock.calls[0][0]).toBe('Failed to normalize initial route from query');
    expect(window.location.pathname).toBe('/index.html');
  });

  it('resolves on the desktop\'s own custom-scheme origin', () => {
    const url = new URL('tessarka-app://localhost/index.html?__tessarka_route=%2Fapp%2Fsearch%2Fab%2Fcd&utm_source=x');
    expect(buildNormalizedRouteUrl(url)?.href).toBe('tessarka-app://localhost/app/search/ab/cd?utm_source=x');
  });
});
