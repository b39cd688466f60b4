import { configure, render, screen, waitFor } from '@testing-library/react';
import { App as AntApp } from 'antd';
import { I18nextProvider } from 'react-i18next';
import { Provider } from 'react-redux';
import { MemoryRouter, Route, Routes } from 'react-router-dom';
import { describe, expect, it, vi } from 'vitest';

import i18n from '../../../i18n';
import { useServiceFixtures } from '../../../test/service';
import { createSignedInStore } from '../../collection/testLocalStore';
import { FileViewer } from './FileViewer';

// The PDF itself is the browser journey's part; here pdf.js never answers.
vi.mock('../pdfjs', () => ({ loadPdfjs: () => new Promise(() => undefined) }));

const service = useServiceFixtures();
configure({ asyncUtilTimeout: 10_000 });

function renderChunk(chunkId: string) {
  render(
    <Provider store={createSignedInStore()}>
      <I18nextProvider i18n={i18n}>
        <AntApp>
          <MemoryRouter initialEntries={[`/app/library/chunks/${chunkId}`]}>
            <Routes>
              <Route path="/app/library/chunks/:chunkId" element={<FileViewer />} />
            </Routes>
          </MemoryRouter>
        </AntApp>
      </I18nextProvider>
    </Provider>,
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
