// "Add to projects" on the session page as its user meets it: the real page and its toolbar inside
// the real frame, the real project chooser, the service answering each paper's import from the
// recorded fixtures. The notice tells what happened: all added, some refused, or none added.
import '../../../shell/testing/polyfills';
import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { message } from 'antd';
import { http } from 'msw';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { fixtureByName } from '../../../../../../tests/fixtures/service/fixtures.mjs';
import i18n from '../../../i18n';
import { quickSearchActions } from '../../../entities/quickSearch';
import { fixtureResponse, SERVICE_BASE, useServiceFixtures } from '../../../test/service';
import { openSessionPage } from './sessionPageTest';

const service = useServiceFixtures();
const slow = { timeout: 15_000 };

/** The service refuses the first `refused` imports it gets (they go out in parallel) and takes the rest. */
function answerImports(refused: number | 'all') {
  let seen = 0;
  service.server.use(
    http.post(`${SERVICE_BASE}/api/v1/kb/items/import/project`, async ({ request }) => {
      service.requests.push({ method: 'POST', url: new URL(request.url), headers: {}, body: await request.clone().text() });
      seen += 1;
      const refuse = refused === 'all' || seen <= refused;
      return fixtureResponse(fixtureByName(refuse ? 'project-import-paper-failed' : 'project-import-paper'));
    }),
  );
}

const imports = () => service.requests.filter((r) => r.url.pathname.endsWith('/kb/items/import/project'));

beforeEach(() => {
  window.localStorage.clear();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(async () => {
  message.destroy();
  vi.restoreAllMocks();
  await act(() => i18n.changeLanguage('en'));
});

describe('session page, "Add to projects"', () => {
  it.each<[string, 'en' | 'zh', number | 'all', 'success' | 'warning' | 'error', (chosen: number) => string]>([
    ['every paper added', 'en', 0, 'success', (n) => `Successfully imported ${n} data`],
    ['one paper refused', 'en', 1, 'warning', (n) => `Successfully imported ${n - 1} data, 1 failed`],
    ['every paper refused', 'en', 'all', 'error', () => 'None of the selected papers could be imported'],
    ['one paper refused, in Chinese', 'zh', 1, 'warning', (n) => `成功导入 ${n - 1} 条数据，1 条导入失败`],
    ['every paper refused, in Chinese', 'zh', 'all', 'error', () => '所选论文均未能导入'],
  ])('%s: the notice says so and the selection is cleared', async (_name, language, refused, kind, text) => {
    await act(() => i18n.changeLanguage(language));
    answerImports(refused);
    const view = openSessionPage(service, 'search-history-two-rounds');
    act(() => {
      view.store.dispatch(quickSearchActions.setSearchLayout('list'));
    });
    await waitFor(() => expect(document.querySelectorAll('.tsr-verifier-item').length).toBeGreaterThan(1), slow);
    const selectAll = language === 'zh' ? '全选' : 'Select all';
    fireEvent.click(screen.getByRole('checkbox', { name: selectAll }));
    const chosen = view.store.getState().quickSearch.selectedSearchResults.length;
    expect(chosen).toBeGreaterThan(1);

    fireEvent.click(screen.getByRole('button', { name: language === 'zh' ? '添加到项目' : 'Add to projects' }));
    const dialog = await screen.findByRole('dialog', {}, slow);
    fireEvent.click(await within(dialog).findByText('Graph learning', {}, slow));
    fireEvent.click(within(dialog).getByRole('button', { name: language === 'zh' ? '添加到项目' : 'Add to Project' }));

    const notice = await screen.findByText(text(chosen), {}, slow);
    expect(notice.closest('.ant-message-custom-content')?.classList.contains(`ant-message-${kind}`)).toBe(true);
    expect(imports()).toHaveLength(chosen);
    await waitFor(() => expect(view.store.getState().quickSearch.selectedSearchResults).toEqual([]), slow);
  });
});
