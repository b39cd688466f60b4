import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { describe, expect, it } from 'vitest';

import { EVENT_BUS_KEY, getGlobalEventBus } from '../../lib/eventBus';
import { pickFixture } from '../../test/pickFixture';
import { renderPage } from '../../test/renderPage';
import { SERVICE_BASE, useServiceFixtures } from '../../test/service';
import { SearchSession } from './SearchSession';

const service = useServiceFixtures();
const USER = { sub: 'u-1', name: 'Ada' };
const OPEN = '5f0c2a8e-3b1d-4c6e-9a7f-2d8b1e4c6a90';
const OTHER = '7a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d';

const bodiesOf = (suffix: string) =>
  service.requests.filter((r) => r.url.pathname.endsWith(suffix)).map((r) => JSON.parse(r.body || 'null'));
const location = () => screen.getByTestId('location').textContent;
const emit = (name: string, payload?: unknown) => act(() => getGlobalEventBus().emit(name, payload));

function mount(path = `/app/search/${OPEN}`) {
  return renderPage(<SearchSession />, { path, user: USER });
}

describe('SearchSession list', () => {
  it('hides "unnamedConversation", names blank titles, prefers the name and opens reviews on their page', async () => {
    pickFixture(service, 'search-sessions-list-mixed');
    mount('/app/search');
    await screen.findByText('Folding (renamed)');
    expect(screen.queryByText('unnamedConversation')).toBeNull();
    expect(screen.getByText('Unnamed Search')).toBeTruthy();
    const list = bodiesOf('/search/sessions/list')[0];
    expect(list).toMatchObject({ team_id: '', page_size: 2000 });
    expect(list.category).toEqual(expect.arrayContaining(['search', 'quick_search', 'onboarding', 'survey']));
    fireEvent.click(screen.getByText('a review'));
    expect(location()).toBe('/app/survey/44444444-4444-4444-8444-444444444444');
    fireEvent.click(screen.getByText('Folding (renamed)'));
    expect(location()).toBe('/app/search/33333333-3333-4333-8333-333333333333');
  });

  it('a failed load shows the load failure text', async () => {
    pickFixture(service, 'search-sessions-list-failed');
    mount('/app/search');
    expect(await screen.findByText('Failed to load')).toBeTruthy();
  });

  it('a title cut by the row shows whole in a tooltip on hover; a title that fits shows none', async () => {
    pickFixture(service, 'search-sessions-list-mixed');
    mount('/app/search');
    await screen.findByText('Folding (renamed)');
    const [fits, cut] = Array.from(document.querySelectorAll<HTMLElement>('.tsr-session-row__title'));
    const widths = (element: HTMLElement, scroll: number, client: number) => {
      Object.defineProperty(element, 'scrollWidth', { configurable: true, value: scroll });
      Object.defineProperty(element, 'clientWidth', { configurable: true, value: client });
    };
    widths(fits, 100, 120);
    widths(cut, 300, 120);
    // The fitting title is hovered first: once the cut one's tooltip shows, the fitting one's
    // would have shown too.
    fireEvent.mouseEnter(fits);
    fireEvent.mouseEnter(cut);
    await screen.findByRole('tooltip');
    expect(screen.getAllByRole('tooltip').map((tooltip) => tooltip.textContent)).toEqual([cut.textContent]);
  });

  it('the row menu hands the session to the rename dialog', async () => {
    mount();
    await screen.findByText('graph neural networks');
    const row = screen.getByText('graph neural networks').closest('li')!;
    fireEvent.click(within(row as HTMLElement).getByRole('button', { name: 'Session actions' }));
    fireEvent.click(await screen.findByRole('menuitem', { name: /Rename/ }));
    const dialog = await screen.findByRole('dialog');
    expect((within(dialog).getByRole('textbox') as HTMLInputElement).value).toBe('graph neural networks');
  });
});

describe('the row menu folds away', () => {
  const rowsBox = () => document.querySelector<HTMLElement>('.tsr-session-list__rows')!;
  const menuOpen = () => screen.queryByRole('menu') !== null;

  async function openMenu() {
    mount();
    await screen.findByText('graph neural networks');
    const row = screen.getByText('graph neural networks').closest('li') as HTMLElement;
    fireEvent.click(within(row).getByRole('button', { name: 'Session actions' }));
    await screen.findByRole('menu');
  }

  // A press anywhere else folds it, whatever pressed; so does a scroll that moves its row. A press
  // inside it, or a box elsewhere following its own content, leaves it open.
  it.each<[string, boolean, () => void]>([
    ['a mouse press elsewhere', false, () => fireEvent.pointerDown(document.body, { pointerType: 'mouse' })],
    ['a finger on the page elsewhere', false, () => fireEvent.pointerDown(document.body, { pointerType: 'touch' })],
    ['a pen press elsewhere', false, () => fireEvent.pointerDown(document.body, { pointerType: 'pen' })],
    ['a touch without pointer events', false, () => fireEvent.touchStart(document.body)],
    ['the page scrolling', false, () => fireEvent.scroll(window)],
    ['the list scrolling under it', false, () => fireEvent.scroll(rowsBox())],
    ['a press inside the menu', true, () => fireEvent.pointerDown(screen.getByRole('menuitem', { name: /Delete/ }), { pointerType: 'touch' })],
    [
      'another box scrolling its own content',
      true,
      () => {
        const box = document.body.appendChild(document.createElement('div'));
        fireEvent.scroll(box);
        box.remove();
      },
    ],
  ])('%s: stays open %s', async (_case, staysOpen, act_) => {
    await openMenu();
    act_();
    if (staysOpen) {
      // Whatever closes it would do so at once; a later menu press still reaches its entry.
      expect(menuOpen()).toBe(true);
      fireEvent.click(screen.getByRole('menuitem', { name: /Rename/ }));
      expect(await screen.findByRole('dialog')).toBeTruthy();
    } else {
      await waitFor(() => expect(menuOpen()).toBe(false));
    }
  });
});

describe('session dialogs', () => {
  it('events within a second open a dialog once, with the first session', async () => {
    mount();
    await screen.findByText('graph neural networks');
    // Both events in one turn: within the second however slowly the dialog renders.
    act(() => {
      getGlobalEventBus().emit(EVENT_BUS_KEY.editSession, { uuid: OTHER, title: 'first' });
      getGlobalEventBus().emit(EVENT_BUS_KEY.editSession, { uuid: OPEN, title: 'second' });
    });
    const dialog = await screen.findByRole('dialog');
    const field = within(dialog).getByRole('textbox') as HTMLInputElement;
    expect(field.value).toBe('first');
    fireEvent.change(field, { target: { value: 'Renamed' } });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Confirm' }));
    await waitFor(() => expect(bodiesOf('/search/sessions/rename')).toEqual([{ session_id: OTHER, name: 'Renamed' }]));
  });

  it.each([
    ['the open session leaves its page before the delete is sent', OPEN, '/app/search'],
    ['another session stays on the page', OTHER, `/app/search/${OPEN}`],
  ])('%s', async (_name, uuid, landing) => {
    const seenAtDelete: (string | null)[] = [];
    service.server.use(
      http.post(`${SERVICE_BASE}/api/v1/search/sessions/delete`, () => {
        seenAtDelete.push(location());
        return HttpResponse.json({ success: true, data: null, message: '' });
      }),
    );
    const { store } = mount();
    await screen.findByText('graph neural networks');
    emit(EVENT_BUS_KEY.deleteSession, { uuid });
    const dialog = await screen.findByRole('dialog');
    expect(within(dialog).getByText('After deletion, the search records cannot be restored')).toBeTruthy();
    fireEvent.click(within(dialog).getByRole('button', { name: 'Confirm' }));
    await waitFor(() => expect(seenAtDelete).toEqual([landing]));
    await waitFor(() => expect(store.getState().session.searchSessions?.some((s) => s.uuid === uuid)).toBe(false));
  });

  it.each([
    ['search pages clear and reload search sessions', '/app/search/x', '/search/sessions/delete/all', '/search/sessions/list', '/app/search'],
    ['the library chat clears chat sessions only', '/app/chat/c-1', '/kb/chat/sessions/delete/all', '/kb/chat/sessions/list', '/app/chat'],
  ])('%s', async (_name, path, clearPath, listPath, landing) => {
    mount(path);
    emit(EVENT_BUS_KEY.clearAllSessions);
    const dialog = await screen.findByRole('dialog');
    expect(within(dialog).getByText('Are you sure you want to clear all history?')).toBeTruthy();
    const before = bodiesOf(listPath).length;
    fireEvent.click(within(dialog).getByRole('button', { name: 'Confirm' }));
    await waitFor(() => expect(location()).toBe(landing));
    expect(bodiesOf(clearPath)).toHaveLength(1);
    const reload = bodiesOf(listPath).slice(before);
    expect(reload[reload.length - 1]).toMatchObject({ team_id: '', page_size: 2000 });
    expect(bodiesOf(clearPath)[0].category).toEqual(expect.arrayContaining(path.includes('chat') ? ['chat'] : ['search', 'survey']));
  });
});
