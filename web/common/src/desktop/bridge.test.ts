import { afterEach, describe, expect, it, vi } from 'vitest';

import {
  convertFileSrc,
  desktopInvoke,
  fileUrlToPath,
  getDesktopCallbackUrl,
  isDesktopRuntime,
  openExternalUrl,
  openSystemUrl,
  resolveDesktopAttachmentUrl,
} from './bridge';
import { installFakeBridge, removeDesktopGlobals } from './testBridge';

afterEach(() => {
  removeDesktopGlobals();
  vi.restoreAllMocks();
});

describe('desktop detection and invoke', () => {
  it.each([
    ['nothing', () => undefined, false],
    ['the marker only', () => (window.isTessarkaDesktop = true), true],
    ['the bridge only', () => installFakeBridge(), true],
  ])('%s -> %s', (_name, setup, desktop) => {
    setup();
    expect(isDesktopRuntime()).toBe(desktop);
  });

  it('rejects outside the desktop and without an invoke function; else passes the answer through', async () => {
    await expect(desktopInvoke('get_local_items')).rejects.toThrow('Desktop runtime is not available');
    window.isTessarkaDesktop = true;
    await expect(desktopInvoke('get_local_items')).rejects.toThrow('Desktop invoke interface is not available');
    const { invoke } = installFakeBridge(() => ({ total: 2 }));
    await expect(desktopInvoke('get_local_items', { page: 1 })).resolves.toEqual({ total: 2 });
    expect(invoke).toHaveBeenCalledWith('get_local_items', { page: 1 });
  });
});

describe('opening addresses', () => {
  it.each([
    ['outside the desktop', false, null, false],
    ['the command succeeds', true, null, true],
    ['the command fails', true, 'Only http(s) URLs are supported', false],
  ])('openSystemUrl: %s', async (_name, desktop, failure, opened) => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    if (desktop)
      installFakeBridge(() => {
        if (failure) throw failure;
        return null;
      });
    await expect(openSystemUrl('https://example.org/')).resolves.toBe(opened);
  });

  it('openExternalUrl falls back to the page window with the target', async () => {
    const open = vi.spyOn(window, 'open').mockImplementation(() => null);
    await openExternalUrl('https://example.org/', '_blank');
    expect(open).toHaveBeenCalledWith('https://example.org/', '_blank');
  });

  it.each([
    ['', 'tessarka://callback'],
    ['/logout', 'tessarka://callback/logout'],
  ])('getDesktopCallbackUrl(%j)', (path, url) => {
    expect(getDesktopCallbackUrl(path)).toBe(url);
  });
});

describe('local file addresses', () => {
  it.each([
    ['file:///C:/Papers/a%20b.pdf', 'C:/Papers/a b.pdf'],
    ['file:///home/u/%E8%AE%BA%E6%96%87.pdf', '/home/u/论文.pdf'],
    ['https://example.org/a.pdf', 'https://example.org/a.pdf'],
    ['file://a b', 'a b'],
  ])('fileUrlToPath(%s)', (input, path) => {
    expect(fileUrlToPath(input)).toBe(path);
  });

  it.each([
    ['a file address in the desktop', true, 'file:///home/u/a%20b.pdf', 'asset://localhost/%2Fhome%2Fu%2Fa%20b.pdf'],
    ['a file address in a browser', false, 'file:///home/u/a.pdf', 'file:///home/u/a.pdf'],
    ['a blob', true, 'blob:http://x/1', 'blob:http://x/1'],
    ['a web address', true, 'https://example.org/a.pdf', 'https://example.org/a.pdf'],
    ['empty', true, '', ''],
  ])('resolveDesktopAttachmentUrl: %s', (_name, desktop, source, resolved) => {
    vi.spyOn(console, 'info').mockImplementation(() => undefined);
    if (desktop) installFakeBridge();
    expect(resolveDesktopAttachmentUrl(source)).toBe(resolved);
  });

  it('convertFileSrc builds the local-file address when the shell offers no converter', () => {
    expect(convertFileSrc('/home/u/a b.pdf')).toBe('asset://localhost/%2Fhome%2Fu%2Fa%20b.pdf');
  });
});
