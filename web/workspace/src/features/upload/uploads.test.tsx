import { act, render, screen } from '@testing-library/react';
import { App as AntApp } from 'antd';
import { I18nextProvider } from 'react-i18next';
import { Provider } from 'react-redux';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { removeDesktopGlobals } from '@tessarka/common/desktop/testing';
import i18n from '../../i18n';
import { EVENT_BUS_KEY, getGlobalEventBus } from '../../lib/eventBus';
import { useServiceFixtures } from '../../test/service';
import { resetServerParentCaches } from '../../entities/localLibrary';
import { createSignedInStore, installFakeLocalStore, localItem } from '../../entities/localLibrary/testLocalStore';
import { GlobalUploadIndicator } from './GlobalUploadIndicator';
import { UploadProvider, useUploads } from './UploadProvider';
import { refusalOf, uploadLibraryFile, type PutObject } from './uploadFile';

const service = useServiceFixtures();

// jsdom's Blob cannot give its bytes as a promise; the page reads them that way to hash a file.
Blob.prototype.arrayBuffer ??= function arrayBuffer(this: Blob) {
  return new Promise<ArrayBuffer>((resolve) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result as ArrayBuffer);
    reader.readAsArrayBuffer(this);
  });
};

afterEach(() => {
  removeDesktopGlobals();
  resetServerParentCaches();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const pdf = (name: string, size = 8) => new File([new Uint8Array(size)], name, { type: 'application/pdf' });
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
});
