import { cleanup, configure, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { Route, Routes } from 'react-router-dom';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { installFakeBridge, removeDesktopGlobals } from '@tessarka/common/desktop/testing';

import { pageFrame } from '../../../test/pageFrame';
import { useServiceFixtures } from '../../../test/service';
import { createSignedInStore, installFakeLocalStore, localFile, localItem } from '../../../entities/localLibrary/testLocalStore';
import { FileViewer } from './FileViewer';

// The PDF itself is the browser journey's part; here pdf.js never answers, unless a test makes
// it fail.
const pdfjs = vi.hoisted(() => ({ load: (): Promise<unknown> => new Promise(() => undefined) }));
vi.mock('../pdfjs', () => ({ loadPdfjs: () => pdfjs.load() }));

const service = useServiceFixtures();
configure({ asyncUtilTimeout: 10_000 });

function renderChunk(chunkId: string, query = '') {
  render(
    <Routes>
      <Route path="/app/library/chunks/:chunkId" element={<FileViewer />} />
      <Route path="*" element={<p>left the reader</p>} />
    </Routes>,
    { wrapper: pageFrame(createSignedInStore(), `/app/library/chunks/${chunkId}${query}`) },
  );
}

const paths = () => service.requests.map((r) => `${r.method} ${r.url.pathname}`);

describe('the chunk route', () => {
  it('reads the chunk, then the item it names', async () => {
    renderChunk('ch1');
    expect(await screen.findByText('Attention Is All You Need')).toBeTruthy();
    expect(paths()).toEqual(['GET /api/v1/kb/items/chunks/ch1', 'GET /api/v1/kb/items/item-1']);
  });

  it.each([
    ['kdocs-chunk-refused', '{"code":404,"message":"chunk not found"}'],
    ['library-chunk-without-item', 'This item has no PDF to read'],
  ])('with %s it shows %s and reads no item', async (fixture, text) => {
    service.answerWithFixture(fixture);
    renderChunk('ch9');
    expect(await screen.findByText(text)).toBeTruthy();
    await waitFor(() => expect(paths()).toEqual(['GET /api/v1/kb/items/chunks/ch9']));
  });
});

describe('the reader\'s title', () => {
  afterEach(removeDesktopGlobals);

  it('an imported PDF is named by its paper, in the bar and the window, until the reader goes', async () => {
    installFakeLocalStore([localItem('zotero:1:A', { title: 'Computing Machinery and Intelligence' })], [localFile('zotero-file:1', 'zotero:1:A', { originalFileName: 'first.pdf' })]);
    document.title = 'Workspace';
    render(
      <Routes>
        <Route path="/app/library/files/:fileId" element={<FileViewer />} />
      </Routes>,
      { wrapper: pageFrame(createSignedInStore(), `/app/library/files/${encodeURIComponent('zotero-file:1')}`) },
    );
    expect(await screen.findByText('Computing Machinery and Intelligence')).toBeTruthy();
    expect(screen.queryByText('first.pdf')).toBeNull();
    // The window's title follows in an effect after the bar's text is drawn.
    await waitFor(() => expect(document.title).toBe('Computing Machinery and Intelligence'));
    cleanup();
    expect(document.title).toBe('Workspace');
  });
});

describe('a PDF that cannot be opened', () => {
  it('shows the reason under the reader\'s own title, and Retry opens it again', async () => {
    const never = pdfjs.load;
    const loads = vi.fn(() => Promise.reject(new TypeError('Failed to fetch')));
    pdfjs.load = loads;
    try {
      renderChunk('ch1');
      expect(await screen.findByText('The PDF could not be opened')).toBeTruthy();
      expect(screen.getByText('The file could not be downloaded. Check the connection and retry. (Failed to fetch)')).toBeTruthy();
      pdfjs.load = never;
      fireEvent.click(screen.getByRole('button', { name: 'Retry' }));
      expect(await screen.findByLabelText('Loading the PDF')).toBeTruthy();
      expect(screen.queryByText('The PDF could not be opened')).toBeNull();
      expect(loads).toHaveBeenCalledTimes(1);
    } finally {
      pdfjs.load = never;
    }
  });

  it('an item that could not be read is read again by Retry', async () => {
    service.answerWithFixture('kdocs-chunk-refused');
    renderChunk('ch9');
    expect(await screen.findByText('The item could not be loaded')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Retry' }));
    await waitFor(() => expect(paths()).toEqual(['GET /api/v1/kb/items/chunks/ch9', 'GET /api/v1/kb/items/chunks/ch9']));
  });
});

describe('the back control', () => {
  afterEach(removeDesktopGlobals);

  // Where Back leads: the return path in the same page, the workspace's tab brought forward
  // (the reader's tab stays the reader), or no Back at all.
  it.each<[string, boolean, string, 'page' | 'workspace tab' | 'none']>([
    ['in the browser without a return path', false, '', 'page'],
    ['in the browser with a return path', false, '?f=%2Fapp%2Fscholar-qa%2Fs-1', 'page'],
    ['in a desktop tab with a return path', true, '?f=%2Fapp%2Fscholar-qa%2Fs-1', 'workspace tab'],
    ['in a desktop tab without a return path', true, '', 'none'],
  ])('%s', async (_, inTab, query, leads) => {
    const bridge = inTab ? installFakeBridge() : null;
    if (inTab) window.__TESSARKA_DESKTOP_DISABLE_WINDOW_OPEN_BRIDGE__ = true;
    renderChunk('ch1', query);
    expect(await screen.findByText('Attention Is All You Need')).toBeTruthy();
    const back = screen.queryByRole('button', { name: /Back/ });
    expect(back !== null).toBe(leads !== 'none');
    if (!back) return;
    fireEvent.click(back);
    if (leads === 'page') {
      expect(await screen.findByText('left the reader')).toBeTruthy();
    } else {
      await waitFor(() => expect(bridge?.invoke).toHaveBeenCalledWith('switch_tab', { tabId: 1 }));
      expect(screen.queryByText('left the reader')).toBeNull();
      expect(screen.getByText('Attention Is All You Need')).toBeTruthy();
    }
  });
});
