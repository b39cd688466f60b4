import { act, cleanup, configure, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { Route, Routes } from 'react-router-dom';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { installFakeBridge, removeDesktopGlobals } from '@tessarka/common/desktop/testing';

import { pageFrame } from '../../../test/pageFrame';
import { useServiceFixtures } from '../../../test/service';
import { createSignedInStore, installFakeLocalStore, localFile, localItem } from '../../../test/localStore';
import { PDF_STALL_MS } from '../stallWatch';
import { FileViewer } from './FileViewer';

// The PDF itself is the browser journey's part; here pdf.js never answers, unless a test makes
// it fail or gives a document of its shape.
const pdfjs = vi.hoisted(() => ({ load: (): Promise<unknown> => new Promise(() => undefined) }));
vi.mock('../pdfjs', () => ({ loadPdfjs: () => pdfjs.load(), documentOptions: (url: string) => ({ url }) }));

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
    ['kdocs-chunk-refused', 'The item could not be loaded'],
    ['library-chunk-without-item', 'This item has no PDF to read'],
  ])('with %s it shows %s and reads no item', async (fixture, text) => {
    service.answerWithFixture(fixture);
    renderChunk('ch9');
    expect(await screen.findByText(text)).toBeTruthy();
    await waitFor(() => expect(paths()).toEqual(['GET /api/v1/kb/items/chunks/ch9']));
    // The service's error object is not for the user (its message "chunk not found" is no sentence).
    expect(document.body.textContent).not.toMatch(/"code"|chunk not found/);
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
      expect(screen.getByText('The file could not be downloaded. Check the connection and retry.')).toBeTruthy();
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

type Failure = { at: 'fetch' | 'render'; error: Error };
const statusError = (status: number) =>
  Object.assign(new Error(`Unexpected server response (${status})`), { name: 'UnexpectedResponseException', status });

// A three-page document of pdf.js's shape whose page 2 fails, or never arrives, or is never drawn,
// in the first document opened; each Retry opens the document again (`reopen` answers for those,
// a rejection when it fails). `whole`: the document holds the whole file.
type Page2 = Failure | 'never arrives' | 'never drawn';
function fakePdfjs(page2: Page2, { reopen = () => Promise.resolve(), whole = false }: { reopen?: () => Promise<void>; whole?: boolean } = {}) {
  const never = new Promise<never>(() => undefined);
  const page = (number: number, failure: Page2 | undefined) => ({
    getViewport: ({ scale }: { scale: number }) => ({ width: 200 * scale, height: 300 * scale }),
    render: () => ({
      promise: failure === 'never drawn' ? never : typeof failure === 'object' && failure.at === 'render' ? Promise.reject(failure.error) : Promise.resolve(),
      cancel: () => undefined,
    }),
    getTextContent: async () => ({ items: [{ str: `Text of page ${number}` }] }),
    cleanup: () => true,
  });
  const getDocument = vi.fn(() => {
    const first = getDocument.mock.calls.length === 1;
    const doc = {
      numPages: 3,
      getPage: async (number: number) => {
        const failure = first && number === 2 ? page2 : undefined;
        if (failure === 'never arrives') return never;
        if (typeof failure === 'object' && failure.at === 'fetch') throw failure.error;
        return page(number, failure);
      },
      getDownloadInfo: () => (whole ? Promise.resolve({ length: 1 }) : never),
    };
    return { promise: (first ? Promise.resolve() : reopen()).then(() => doc), destroy: async () => undefined, onProgress: null };
  });
  class TextLayer {
    private readonly container: HTMLElement;
    private readonly text: string;
    constructor({ container, textContentSource }: { container: HTMLElement; textContentSource: { items: { str: string }[] } }) {
      this.container = container;
      this.text = textContentSource.items.map((item) => item.str).join('');
    }
    async render() {
      this.container.textContent = this.text;
    }
    cancel() {}
  }
  return { getDocument, TextLayer };
}

describe('a page that cannot be drawn', () => {
  const holder = (number: number) => {
    const found = document.querySelector<HTMLElement>(`.tsr-reader__page[data-page="${number}"]`);
    if (!found) throw new Error(`no holder of page ${number}`);
    return found;
  };
  const drawn = () =>
    Array.from(document.querySelectorAll<HTMLElement>('.tsr-reader__page canvas[data-scale="1"]')).map((canvas) => canvas.parentElement!.dataset.page);

  afterEach(() => {
    vi.restoreAllMocks();
  });

  it.each<[string, Failure, string]>([
    ['its drawing fails', { at: 'render', error: new Error('bad drawing operator') }, 'The PDF engine stopped with an error. (bad drawing operator)'],
    ['its data cannot be fetched', { at: 'fetch', error: statusError(500) }, 'The file server answered with status 500.'],
  ])('when %s it says why in its place, with Retry for that page; the other pages stay', async (_case, failure, reason) => {
    vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue({} as never);
    const never = pdfjs.load;
    const fake = fakePdfjs(failure);
    pdfjs.load = () => Promise.resolve(fake);
    try {
      renderChunk('ch1');
      const alert = await within(await waitFor(() => holder(2))).findByRole('alert');
      expect(alert.textContent).toContain('Page 2 could not be shown');
      expect(within(alert).getByText(reason)).toBeTruthy();
      await waitFor(() => expect(drawn()).toEqual(['1', '3']));
      expect(screen.queryByLabelText('Loading the PDF')).toBeNull();

      fireEvent.click(within(alert).getByRole('button', { name: 'Retry page 2' }));
      await waitFor(() => expect(drawn()).toEqual(['1', '2', '3']));
      expect(within(holder(2)).queryByRole('alert')).toBeNull();
      expect(holder(2).textContent).toBe('Text of page 2');
      expect(fake.getDocument).toHaveBeenCalledTimes(2);
    } finally {
      pdfjs.load = never;
    }
  });

  it('a Retry that cannot open the file either shows the new reason; Retry again draws the page', async () => {
    vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue({} as never);
    const never = pdfjs.load;
    let reachable = false;
    const fake = fakePdfjs(
      { at: 'fetch', error: statusError(503) },
      {
        reopen: async () => {
          if (!reachable) throw new TypeError('Failed to fetch');
        },
      },
    );
    pdfjs.load = () => Promise.resolve(fake);
    try {
      renderChunk('ch1');
      fireEvent.click(await screen.findByRole('button', { name: 'Retry page 2' }));
      expect(
        await within(holder(2)).findByText('The file could not be downloaded. Check the connection and retry.'),
      ).toBeTruthy();
      expect(drawn()).toEqual(['1', '3']);
      reachable = true;
      fireEvent.click(within(holder(2)).getByRole('button', { name: 'Retry page 2' }));
      await waitFor(() => expect(drawn()).toEqual(['1', '2', '3']));
    } finally {
      pdfjs.load = never;
    }
  });
});

describe('a file that stops arriving', () => {
  const stalled = 'The file stopped arriving. Check the connection and retry.';
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  // pdf.js leaves a page waiting for ever on data whose range request failed before; the reader
  // fails the waits that the file's data stopped feeding. A page of a wholly loaded file only
  // waits for its drawing, and is left to it.
  it.each<[string, 'never arrives' | 'never drawn', boolean, string | null]>([
    ['a page whose data never comes', 'never arrives', false, stalled],
    ['a page that is still drawing while the rest of the file is missing', 'never drawn', false, stalled],
    ['a page of a wholly loaded file that is still drawing', 'never drawn', true, null],
  ])('%s', async (_case, page2, whole, shown) => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue({} as never);
    const never = pdfjs.load;
    pdfjs.load = () => Promise.resolve(fakePdfjs(page2, { whole }));
    try {
      renderChunk('ch1');
      await waitFor(() => expect(document.querySelectorAll('.tsr-reader__page canvas[data-scale="1"]')).toHaveLength(2));
      await act(() => vi.advanceTimersByTimeAsync(PDF_STALL_MS + 2_000));
      const page2Holder = document.querySelector<HTMLElement>('.tsr-reader__page[data-page="2"]')!;
      if (shown) {
        expect(within(page2Holder).getByText(shown)).toBeTruthy();
        expect(within(page2Holder).getByRole('button', { name: 'Retry page 2' })).toBeTruthy();
      } else {
        expect(within(page2Holder).queryByRole('alert')).toBeNull();
      }
      expect(document.querySelectorAll('.tsr-reader__page canvas[data-scale="1"]')).toHaveLength(2);
    } finally {
      pdfjs.load = never;
    }
  });

  it('an opening that gets no data fails with the reason, and Retry opens again', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const never = pdfjs.load;
    const getDocument = vi.fn(() => ({ promise: new Promise(() => undefined), destroy: async () => undefined, onProgress: null }));
    pdfjs.load = () => Promise.resolve({ getDocument });
    try {
      renderChunk('ch1');
      await waitFor(() => expect(getDocument).toHaveBeenCalledTimes(1));
      expect(screen.getByLabelText('Loading the PDF')).toBeTruthy();
      await act(() => vi.advanceTimersByTimeAsync(PDF_STALL_MS + 2_000));
      expect(screen.getByText('The PDF could not be opened')).toBeTruthy();
      expect(screen.getByText(stalled)).toBeTruthy();
      fireEvent.click(screen.getByRole('button', { name: 'Retry' }));
      await waitFor(() => expect(getDocument).toHaveBeenCalledTimes(2));
      expect(screen.getByLabelText('Loading the PDF')).toBeTruthy();
    } finally {
      pdfjs.load = never;
    }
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
