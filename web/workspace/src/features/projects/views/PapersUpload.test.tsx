import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { vi } from 'vitest';

import { renderPage } from '../../../test/renderPage';
import { useServiceFixtures } from '../../../test/service';
import type { UploadOptions } from '../../upload';
import { Papers } from './Papers';

const addFiles = vi.fn<(files: File[], options?: UploadOptions) => void>();
vi.mock('../../upload/UploadProvider', () => ({ useUploads: () => ({ uploads: [], addFiles }) }));
vi.mock('../../search/views/SearchTable', () => ({ SearchTable: () => <table aria-label="papers" /> }));

const service = useServiceFixtures();
const paperLoads = () => service.requests.filter((r) => r.method === 'GET' && r.url.pathname.endsWith('/kb/project/c-papers/papers'));

afterEach(() => addFiles.mockReset());

test('Upload PDF opens the dialog; picked and dropped files go to the Papers collection; a start closes it, a finish reloads', async () => {
  renderPage(<Papers collectionId="c-papers" />, { path: '/app/project/p1', user: { user_id: 'u1', token: 'x' } });
  await waitFor(() => expect(paperLoads()).toHaveLength(1));
  fireEvent.click(screen.getByRole('button', { name: 'Upload PDF' }));
  const dialog = await screen.findByRole('dialog');
  expect(within(dialog).getByText('Upload Papers')).toBeTruthy();
  expect(within(dialog).getByText('Click the button below to simulate uploading a PDF paper.')).toBeTruthy();
  const area = within(dialog).getByText('Drag and drop PDF files here or click to select files');

  fireEvent.dragOver(area);
  expect(area.getAttribute('data-dragging')).toBe('true');
  const dropped = new File(['%PDF'], 'dropped.pdf', { type: 'application/pdf' });
  fireEvent.drop(area, { dataTransfer: { files: [dropped] } });
  expect(area.getAttribute('data-dragging')).toBe('false');

  const picked = new File(['%PDF'], 'picked.pdf', { type: 'application/pdf' });
  fireEvent.change(within(dialog).getByTestId('upload-input-header-add-file'), { target: { files: [picked] } });
  expect(addFiles.mock.calls.map(([files, options]) => [files[0].name, options?.libraryId])).toEqual([
    ['dropped.pdf', 'c-papers'],
    ['picked.pdf', 'c-papers'],
  ]);

  const options = addFiles.mock.calls[1][1]!;
  act(() => options.onStart?.(picked));
  await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
  act(() => options.onSuccess?.(picked));
  await waitFor(() => expect(paperLoads()).toHaveLength(2));
});
