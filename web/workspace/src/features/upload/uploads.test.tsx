import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { App as AntApp } from 'antd';
import { I18nextProvider } from 'react-i18next';
import { Provider } from 'react-redux';
import { MemoryRouter, Route, Routes } from 'react-router-dom';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { removeDesktopGlobals } from '@tessarka/common/desktop/testing';
import '../../test/blobBytes';
import i18n from '../../i18n';
import { EVENT_BUS_KEY, getGlobalEventBus } from '../../lib/eventBus';
import { pickFixture } from '../../test/pickFixture';
import { useServiceFixtures } from '../../test/service';
import { resetServerParentCaches } from '../../entities/localLibrary';
import { createSignedInStore, installFakeLocalStore, localItem } from '../../test/localStore';
import { MyLibrary } from '../library';
import { GlobalUploadIndicator, UPLOAD_SHELF_SPACE } from './GlobalUploadIndicator';
import { UploadProvider, useUploads } from './UploadProvider';
import { beginsAsPdf, refusalOf, uploadLibraryFile, type PutObject } from './uploadFile';

const service = useServiceFixtures();

afterEach(() => {
  removeDesktopGlobals();
  resetServerParentCaches();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

// A file whose bytes begin as a PDF's, `size` bytes long.
const pdf = (name: string, size = 8) => new File([`%PDF-${'\n'.repeat(size - 5)}`], name, { type: 'application/pdf' });
// A text file that only its name calls a PDF.
const textNamedPdf = (name: string) => new File(['These are my notes, not a PDF.'], name, { type: 'application/pdf' });
const calls = (path: string) => service.requests.filter((request) => request.url.pathname === path).map((request) => JSON.parse(request.body));

// Rendering antd in jsdom is slow on a loaded machine.

describe('library uploads', () => {
  it.each([
    ['paper.pdf', 10, null],
    ['PAPER.PDF', 10, null],
    ['notes.txt', 10, 'type'],
    ['huge.pdf', 200 * 1024 * 1024 + 1, 'size'],
  ])('%s of %i bytes: refused for %s', (name, size, refusal) => {
    const file = { name, size } as File;
    expect(refusalOf(file)).toBe(refusal);
  });

  it.each([
    { name: 'a PDF', file: () => pdf('paper.pdf'), expected: true },
    { name: 'a text file named .pdf', file: () => textNamedPdf('notes.pdf'), expected: false },
    { name: 'a file shorter than the signature', file: () => new File(['%PD'], 'short.pdf'), expected: false },
  ])('$name: begins as a PDF: $expected', async ({ file, expected }) => {
    expect(await beginsAsPdf(file())).toBe(expected);
  });

  it('a local parent gets its service item before the credential and the attachment', async () => {
    installFakeLocalStore([localItem('zotero:1:A', { libraryId: 'col-1' })]);
    const store = createSignedInStore();
    const put = vi.fn<PutObject>(async (_credential, _key, _file, progress) => progress(1));
    await uploadLibraryFile({ file: pdf('a.pdf'), accountId: 'u1', libraryId: 'col-1', parentItemId: 'zotero:1:A' }, store.dispatch, put);
    expect(calls('/api/v1/kb/items/oss-credential')).toMatchObject([{ file_name: 'a.pdf', parent_item_id: 'srv-new-1', collection_id: 'col-1' }]);
    expect(put.mock.calls[0].slice(0, 2)).toEqual([expect.objectContaining({ bucket: 'tsr-test', security_token: 'test-token' }), 'uploads/u1/paper.pdf']);
    expect(calls('/api/v1/kb/items/attachment')).toMatchObject([{ parent_item_id: 'srv-new-1', oss_key: 'uploads/u1/paper.pdf', file_size: 8 }]);
  });

  it('two PDFs go up one after another with progress, and the library hears of each', async () => {
    const store = createSignedInStore();
    let finish: () => void = () => undefined;
    const put: PutObject = async (_credential, _key, _file, progress) => {
      progress(0.4);
      await new Promise<void>((go) => (finish = go));
      progress(1);
    };
    const heard = vi.fn();
    getGlobalEventBus().subscribe(EVENT_BUS_KEY.uploadAttachmentSuccess, heard);
    let add: ReturnType<typeof useUploads>['addFiles'] = () => undefined;
    function Picker() {
      add = useUploads().addFiles;
      return null;
    }
    render(
      <Provider store={store}>
        <I18nextProvider i18n={i18n}>
          <AntApp>
            <UploadProvider putObject={put}>
              <Picker />
              <GlobalUploadIndicator />
            </UploadProvider>
          </AntApp>
        </I18nextProvider>
      </Provider>,
    );
    act(() => add([pdf('one.pdf'), pdf('two.pdf'), pdf('notes.txt')]));
    expect(await screen.findByText('notes.txt is not a PDF', undefined, { timeout: 30_000 })).toBeTruthy();
    await vi.waitFor(() => expect(screen.getByRole('progressbar', { name: 'one.pdf' }).getAttribute('aria-valuenow')).toBe('40'), { timeout: 30_000 });
    expect(screen.getByRole('progressbar', { name: 'two.pdf' }).getAttribute('aria-valuenow')).toBe('0');
    act(() => finish());
    await vi.waitFor(() => expect(screen.getByRole('progressbar', { name: 'two.pdf' }).getAttribute('aria-valuenow')).toBe('40'), { timeout: 30_000 });
    act(() => finish());
    await vi.waitFor(() => expect(heard).toHaveBeenCalledTimes(2), { timeout: 30_000 });
    // Each time with the id of the attachment the service created.
    expect(heard.mock.calls.map(([id]) => id)).toEqual(['srv-att-1', 'srv-att-1']);
    expect(calls('/api/v1/kb/items/attachment').map((body) => body.file_name)).toEqual(['one.pdf', 'two.pdf']);
    expect(screen.queryByRole('status')).toBeNull();
  });

  // The library page under the upload queue and its shelf, as the application root places them.
  function openLibrary(put: PutObject) {
    const store = createSignedInStore();
    render(
      <Provider store={store}>
        <I18nextProvider i18n={i18n}>
          <AntApp>
            <UploadProvider putObject={put}>
              <MemoryRouter initialEntries={['/app/library']}>
                <Routes>
                  <Route path="/app/library" element={<MyLibrary />} />
                </Routes>
              </MemoryRouter>
              <GlobalUploadIndicator />
            </UploadProvider>
          </AntApp>
        </I18nextProvider>
      </Provider>,
    );
  }

  async function choose(addLabel: RegExp, files: File[]) {
    fireEvent.click(await screen.findByRole('button', { name: addLabel }, { timeout: 30_000 }));
    const picker = (await screen.findByTestId('upload-input-header-add-file', undefined, { timeout: 30_000 })) as HTMLInputElement;
    fireEvent.change(picker, { target: { files } });
  }

  const sent = () => service.requests.filter((request) => request.url.pathname.startsWith('/api/v1/kb/items'));

  it.each([
    ['en', /Add/, 'Added paper.pdf', 'notes.pdf is not a PDF'],
    ['zh', /添加/, '已添加 paper.pdf', 'notes.pdf 不是 PDF 文件'],
  ])('in %s: a finished upload says it was added, by name; a text file named .pdf is refused by name, sending nothing', async (lang, addLabel, added, refused) => {
    await act(() => i18n.changeLanguage(lang));
    try {
      const put = vi.fn<PutObject>(async (_credential, _key, _file, progress) => progress(1));
      const heard = vi.fn();
      getGlobalEventBus().subscribe(EVENT_BUS_KEY.uploadAttachmentSuccess, heard);
      openLibrary(put);
      await choose(addLabel, [textNamedPdf('notes.pdf')]);
      expect(await screen.findByText(refused, undefined, { timeout: 30_000 })).toBeTruthy();
      expect(screen.queryByRole('status', { name: /Uploads|上传/ })).toBeNull();
      expect(sent()).toEqual([]);
      expect(put).not.toHaveBeenCalled();

      await choose(addLabel, [pdf('paper.pdf')]);
      expect(await screen.findByText(added, undefined, { timeout: 30_000 })).toBeTruthy();
      expect(calls('/api/v1/kb/items/attachment').map((body) => body.file_name)).toEqual(['paper.pdf']);
      expect(put.mock.calls.map(([, , file]) => file.name)).toEqual(['paper.pdf']);
      await waitFor(() => expect(heard).toHaveBeenCalledOnce());
    } finally {
      await act(() => i18n.changeLanguage('en'));
    }
  });

  // The object store's client fails with its own text, which names the store's address.
  const RAW = 'XHR error (req "error"), POST http://127.0.0.1:18331/uploads/u1/paper.pdf?uploads= -1 (connected: false)';

  it('a failed upload says the file was not added, with Retry, and the panel closes', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const failing = new Set(['paper.pdf', 'other.pdf']);
    const put = vi.fn<PutObject>(async (_credential, _key, file, progress) => {
      if (failing.delete(file.name)) throw new Error(RAW);
      progress(1);
    });
    const heard = vi.fn();
    getGlobalEventBus().subscribe(EVENT_BUS_KEY.uploadAttachmentSuccess, heard);
    openLibrary(put);
    // The library header's Add menu holds the picker.
    await choose(/Add/, [pdf('paper.pdf')]);
    const picker = screen.getByTestId('upload-input-header-add-file') as HTMLInputElement;

    const panel = await screen.findByRole('status', { name: 'Uploads' }, { timeout: 30_000 });
    await within(panel).findByText('paper.pdf was not added to your library.', undefined, { timeout: 30_000 });
    expect(within(panel).getByText('The file could not be sent to the server. Check the connection and try again.')).toBeTruthy();
    // Nothing of the request's own text reaches the window; it goes to the log.
    expect(document.body.textContent).not.toMatch(/127\.0\.0\.1|XHR/);
    expect(console.error).toHaveBeenCalledWith('[upload] not added', 'paper.pdf', 'send', expect.objectContaining({ message: RAW }));
    expect(document.documentElement.style.getPropertyValue(UPLOAD_SHELF_SPACE)).not.toBe('');

    // Retry sends the same file again; once it is added it leaves the panel, which goes with it.
    fireEvent.click(within(panel).getByRole('button', { name: 'Retry paper.pdf' }));
    await waitFor(() => expect(heard).toHaveBeenCalledOnce(), { timeout: 30_000 });
    expect(put.mock.calls.map(([, , file]) => file.name)).toEqual(['paper.pdf', 'paper.pdf']);
    expect(calls('/api/v1/kb/items/attachment').map((body) => body.file_name)).toEqual(['paper.pdf']);
    expect(screen.queryByRole('status', { name: 'Uploads' })).toBeNull();
    expect(document.documentElement.style.getPropertyValue(UPLOAD_SHELF_SPACE)).toBe('');

    // A file not added stays until the user closes the panel.
    fireEvent.change(picker, { target: { files: [pdf('other.pdf')] } });
    const again = await screen.findByRole('status', { name: 'Uploads' }, { timeout: 30_000 });
    await within(again).findByText('other.pdf was not added to your library.', undefined, { timeout: 30_000 });
    fireEvent.click(within(again).getByRole('button', { name: 'Close the uploads panel' }));
    expect(screen.queryByRole('status', { name: 'Uploads' })).toBeNull();
    expect(put).toHaveBeenCalledTimes(3);
  });

  it.each([
    ['the service item of an imported item', 'prepare', 'Its entry in your library could not be created.'],
    ['the upload permission', 'credential', 'The server did not accept the upload.'],
    ['the attachment record', 'record', 'The server did not save the file.'],
  ] as const)('a failure at %s is told in plain words', async (_name, failedStep, text) => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const store = createSignedInStore();
    const put: PutObject = async (_credential, _key, _file, progress) => progress(1);
    if (failedStep === 'prepare') installFakeLocalStore([localItem('zotero:1:A', { libraryId: 'col-1' })]);
    pickFixture(service, { prepare: 'item-create-failed', credential: 'oss-credential-failed', record: 'attachment-create-failed' }[failedStep]);
    let add: ReturnType<typeof useUploads>['addFiles'] = () => undefined;
    function Picker() {
      add = useUploads().addFiles;
      return null;
    }
    render(
      <Provider store={store}>
        <I18nextProvider i18n={i18n}>
          <AntApp>
            <UploadProvider putObject={put}>
              <Picker />
              <GlobalUploadIndicator />
            </UploadProvider>
          </AntApp>
        </I18nextProvider>
      </Provider>,
    );
    act(() => add([pdf('a.pdf')], failedStep === 'prepare' ? { libraryId: 'col-1', parentItemId: 'zotero:1:A' } : {}));
    const panel = await screen.findByRole('status', { name: 'Uploads' }, { timeout: 30_000 });
    await within(panel).findByText('a.pdf was not added to your library.', undefined, { timeout: 30_000 });
    expect(within(panel).getByText(text)).toBeTruthy();
    expect(document.body.textContent).not.toMatch(/127\.0\.0\.1|failed:/);
  });
});
