import { act, fireEvent, render, screen } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';

import i18n from '../../../../i18n';
import { EVENT_BUS_KEY, getGlobalEventBus } from '../../../../lib/eventBus';
import { renderPage } from '../../../../test/renderPage';
import { AgentWorkspace } from './AgentWorkspace';
import { FilePreview, prettyJson, type PreviewRequest } from './FilePreview';

const show = (request: Partial<PreviewRequest>) =>
  render(
    <I18nextProvider i18n={i18n}>
      <FilePreview request={{ id: 'f', name: 'file', type: 'unsupported', ...request }} />
    </I18nextProvider>,
  );

test.each([
  ['{"a":[1,2]}', '{\n  "a": [\n    1,\n    2\n  ]\n}'],
  ['{"a":', '{"a":'],
])('JSON %s is shown as %j', (text, shown) => expect(prettyJson(text)).toBe(shown));

test.each([
  ['unsupported', { type: 'unsupported', url: 'https://oss.example.org/a.bin' }, 'Unsupported file type'],
  ['csv', { type: 'csv', url: 'https://oss.example.org/a.csv' }, 'Unsupported file type'],
  ['json without address', { type: 'json' }, 'File link not found'],
  ['pdf without address', { type: 'pdf' }, 'File URL not found'],
  ['json at a script address', { type: 'json', url: 'javascript:alert(1)' }, 'File link not found'],
] as [string, Partial<PreviewRequest>, string][])('%s shows %s', (_name, request, text) => {
  show(request);
  expect(screen.getByText(text)).toBeTruthy();
});

test('an unknown type gets the grey FILE tile; a PDF is framed; a broken image says so', () => {
  const { unmount } = show({ type: 'unsupported', url: 'https://oss.example.org/a.bin' });
  expect(screen.getByText('FILE').getAttribute('style')).toContain('background: rgb(110, 121, 137)');
  unmount();
  show({ type: 'pdf', name: 'paper.pdf', url: 'https://oss.example.org/paper.pdf?t=1' });
  expect(screen.getByTitle('paper.pdf').getAttribute('src')).toBe('https://oss.example.org/paper.pdf?t=1');
  show({ type: 'image', name: 'fig.png', url: 'https://oss.example.org/fig.png' });
  fireEvent.error(screen.getByAltText('fig.png'));
  expect(screen.getByText('Failed to load image')).toBeTruthy();
});

test('a preview request opens and selects the Preview tab', () => {
  renderPage(<AgentWorkspace workflowId="w" status="running" artifacts={[]} taskId={null} isOwner chat={null} />);
  expect(screen.queryByRole('tab', { name: 'Preview' })).toBeNull();
  act(() => getGlobalEventBus().emit(EVENT_BUS_KEY.openFilePreview, { id: 'x', name: 'notes.txt', type: 'unsupported', url: 'https://oss.example.org/notes.txt' }));
  expect(screen.getByRole('tab', { name: 'Preview' }).getAttribute('aria-selected')).toBe('true');
  expect(screen.getByText('Unsupported file type')).toBeTruthy();
});
