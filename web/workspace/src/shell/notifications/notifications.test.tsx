import '../testing/polyfills';

import { fireEvent, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';

import i18n from '../../i18n';
import { useServiceFixtures } from '../../test/service';
import { answerWith, registeredUser, renderShell } from '../../test/renderShell';
import { mapRecordToItem, type NotificationRecord } from './mapRecordToItem';
import { NotificationBell } from './NotificationBell';
import { NotificationDrawer } from './NotificationDrawer';

afterEach(() => {
  vi.restoreAllMocks();
  void i18n.changeLanguage('en');
});

const record = (over: Partial<NotificationRecord> = {}, translations?: Record<string, { title?: string; body?: string }>, notify?: string): NotificationRecord => ({
  id: 7,
  type: 'activity',
  scope: 'user',
  is_read: false,
  created_at: '2026-03-01T08:30:00Z',
  metadata: { notify_type: notify ? { type: notify } : undefined, content: translations ? { content: { translations } } : undefined },
  ...over,
});

describe('mapRecordToItem', () => {
  const both = { zh: { title: '标题', body: '正文' }, en: { title: 'Title', body: 'Body' } };
  it.each<[string, NotificationRecord, string, Record<string, unknown>]>([
    ['zh interface picks zh', record({}, both), 'zh', { id: '7', title: '标题', description: '正文', read: false, scope: 'user', type: 'activity' }],
    ['en interface picks en', record({}, both), 'en', { title: 'Title', description: 'Body' }],
    ['only "fr": shown in zh', record({}, { fr: { title: 'Nouveauté', body: 'Corps' } }), 'zh', { title: 'Nouveauté', description: 'Corps' }],
    ['only "fr": shown in en', record({}, { fr: { title: 'Nouveauté', body: 'Corps' } }), 'en', { title: 'Nouveauté', description: 'Corps' }],
    ['zh missing falls to en', record({}, { en: { title: 'Title' }, fr: { title: 'Titre' } }), 'zh', { title: 'Title', description: '' }],
    ['no translations', record(), 'en', { title: '', description: '' }],
    ['metadata type wins', record({}, both, 'system_notify'), 'en', { type: 'system' }],
    ['type outside the map', record({}, both, 'promo'), 'en', { type: 'system' }],
    ['record type when metadata has none', record({ type: 'upgrade' }, both), 'en', { type: 'upgrade' }],
    ['no type at all', record({ type: undefined }, both), 'en', { type: 'system' }],
    ['without created_at no time', record({ created_at: undefined, is_read: true }), 'en', { time: undefined, read: true }],
  ])('%s', (_name, input, language, expected) => expect(mapRecordToItem(input, language)).toMatchObject(expected));

  it('shows the time in the locale format', () => {
    expect(mapRecordToItem(record(), 'en').time).toBe(new Date('2026-03-01T08:30:00Z').toLocaleString('en-US'));
  });
});

describe('notification drawer and bell', () => {
  const service = useServiceFixtures();
  const pages = (body: string) => `notification-list-page-${JSON.parse(body).page}`;
  const cards = () => document.querySelectorAll('[data-notification]');

  it('pages through three pages, "Load More" only while more exist, the body as specified', async () => {
    answerWith(service, 'post', 'auth/user/notification/list', pages);
    renderShell(<NotificationDrawer open onClose={() => undefined} />, { state: registeredUser() });
    await waitFor(() => expect(cards()).toHaveLength(20));
    expect(JSON.parse(service.requests[0].body)).toEqual({ page: 1, page_size: 20, scope: 'all', unread_only: false });
    fireEvent.click(screen.getByText('Load More'));
    await waitFor(() => expect(cards()).toHaveLength(40));
    fireEvent.click(screen.getByText('Load More'));
    await waitFor(() => expect(cards()).toHaveLength(41));
    expect(screen.queryByText('Load More')).toBeNull();
    expect(screen.getByText('Nouveauté')).toBeInTheDocument();
  });

  it.each([
    ['notification-list-single-page', 'en', 1, null],
    ['notification-list-empty', 'zh', 0, '暂无通知'],
    ['notification-list-failed', 'en', 0, 'Failed to load notifications, please try again'],
  ])('%s (%s)', async (fixture, language, count, text) => {
    await i18n.changeLanguage(language);
    answerWith(service, 'post', 'auth/user/notification/list', fixture);
    renderShell(<NotificationDrawer open onClose={() => undefined} />, { state: registeredUser() });
    await waitFor(() => expect(service.requests).toHaveLength(1));
    if (text) expect(await screen.findByText(text)).toBeInTheDocument();
    await waitFor(() => expect(cards()).toHaveLength(count));
    expect(screen.queryByRole('button', { name: /Load More|加载更多/ })).toBeNull();
  });

  it('"Mark All Read" is hidden when every listed item is read', async () => {
    answerWith(service, 'post', 'auth/user/notification/list', 'notification-list-single-page');
    renderShell(<NotificationDrawer open onClose={() => undefined} />, { state: registeredUser() });
    await waitFor(() => expect(cards()).toHaveLength(1));
    expect(screen.queryByRole('button', { name: 'Mark All Read' })).toBeNull();
  });

  it.each([
    ['notification-mark-read', false],
    ['notification-mark-read-failed', true],
  ])('clicking an unread card with %s leaves its dot: %s', async (fixture, dotStays) => {
    answerWith(service, 'post', 'auth/user/notification/list', pages);
    answerWith(service, 'post', 'auth/user/notification/mark-read', fixture);
    const onNotificationClick = vi.fn();
    renderShell(<NotificationDrawer open onClose={() => undefined} onNotificationClick={onNotificationClick} />, { state: registeredUser() });
    const find = () => document.querySelector('[data-notification="1"]') as HTMLElement;
    await waitFor(() => expect(find()).not.toBeNull());
    const card = find();
    fireEvent.click(card);
    await waitFor(() => expect(service.requests.some((r) => r.url.pathname.endsWith('mark-read'))).toBe(true));
    const markBody = service.requests.find((r) => r.url.pathname.endsWith('mark-read'))!.body;
    expect(JSON.parse(markBody)).toEqual({ items: [{ id: 1, scope: 'user' }] });
    if (dotStays) {
      expect(await screen.findByText('Failed to mark as read, please try again')).toBeInTheDocument();
      expect(onNotificationClick).not.toHaveBeenCalled();
    } else await waitFor(() => expect(onNotificationClick).toHaveBeenCalledTimes(1));
    await waitFor(() => expect(!!find().querySelector('[data-testid="unread-dot"]')).toBe(dotStays));
  });

  it.each([
    ['notification-mark-all-read', true],
    ['notification-mark-all-read-failed', false],
  ])('"Mark All Read" with %s marks everything: %s', async (fixture, done) => {
    answerWith(service, 'post', 'auth/user/notification/list', pages);
    answerWith(service, 'post', 'auth/user/notification/mark-all-read', fixture);
    const onUnreadCountChange = vi.fn();
    renderShell(<NotificationDrawer open onClose={() => undefined} onUnreadCountChange={onUnreadCountChange} />, { state: registeredUser() });
    fireEvent.click(await screen.findByRole('button', { name: 'Mark All Read' }));
    if (done) {
      await waitFor(() => expect(onUnreadCountChange).toHaveBeenCalledWith(0));
      expect(document.querySelectorAll('[data-testid="unread-dot"]')).toHaveLength(0);
    } else {
      expect(await screen.findByText('Failed to mark as read, please try again')).toBeInTheDocument();
      expect(onUnreadCountChange).not.toHaveBeenCalled();
    }
  });

  it('the bell shows a dot for unread, asks once on mount and again after closing, never on a timer', async () => {
    answerWith(service, 'get', 'auth/user/notification/unread-count', 'notification-unread-count');
    answerWith(service, 'post', 'auth/user/notification/list', 'notification-list-single-page');
    renderShell(<NotificationBell />, { state: registeredUser() });
    const bell = screen.getByRole('button', { name: 'Notifications' });
    await waitFor(() => expect(bell.querySelector('.ant-badge-dot')).not.toBeNull());
    const counts = () => service.requests.filter((r) => r.url.pathname.endsWith('unread-count')).length;
    expect(counts()).toBe(1);
    answerWith(service, 'get', 'auth/user/notification/unread-count', 'notification-unread-count-none');
    fireEvent.click(bell);
    fireEvent.click(await screen.findByRole('button', { name: 'Close' }));
    await waitFor(() => expect(counts()).toBe(2));
    await waitFor(() => expect(bell.querySelector('.ant-badge-dot')).toBeNull());
  });

  it('a failed count leaves the bell as it was', async () => {
    await i18n.changeLanguage('zh');
    answerWith(service, 'get', 'auth/user/notification/unread-count', 'notification-unread-count-failed');
    renderShell(<NotificationBell />, { state: registeredUser() });
    const bell = screen.getByRole('button', { name: '消息与通知' });
    await waitFor(() => expect(service.requests).toHaveLength(1));
    expect(bell.querySelector('.ant-badge-dot')).toBeNull();
  });
});
