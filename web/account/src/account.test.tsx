import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { Provider } from 'react-redux';
import { MemoryRouter } from 'react-router-dom';
import { afterEach, describe, expect, it, vi } from 'vitest';

import * as brand from '@tessarka/common/brand';
import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import { makeStore, registeredUser, type ShellState } from '@tessarka/common/testing';

import { AccountRoutes, AccountWithRedirectCheck } from './AccountApp';
import i18n from './i18n';
import { formatJoinDate } from './views/AccountPage';

function renderAt(path: string, state: ShellState = {}) {
  const store = makeStore(state);
  render(
    <Provider store={store}>
      <I18nextProvider i18n={i18n}>
        <MemoryRouter initialEntries={[path]}>
          <AccountRoutes />
        </MemoryRouter>
      </I18nextProvider>
    </Provider>,
  );
  return store;
}

afterEach(() => {
  vi.unstubAllGlobals();
  void i18n.changeLanguage('en');
});

describe('"/logout"', () => {
  it.each([
    [null, '/en/scholar-search'],
    ['zh', '/zh/scholar-search'],
    ['en', '/en/scholar-search'],
    ['fr', '/en/scholar-search'],
  ])('stored language %s goes to %s and the stored user is gone', async (lang, address) => {
    const replace = vi.fn();
    vi.stubGlobal('location', { ...window.location, replace });
    if (lang) StorageTTL.set(STORAGE_KEYS.LANG, lang);
    StorageTTL.set(STORAGE_KEYS.USER_DATA, { token: 't' });
    StorageTTL.set(STORAGE_KEYS.REFRESH_TOKEN, 'r');
    const store = renderAt('/logout', registeredUser());
    await waitFor(() => expect(replace).toHaveBeenCalledWith(address));
    expect(store.getState().user.user).toBeNull();
    expect(StorageTTL.get(STORAGE_KEYS.USER_DATA)).toBeNull();
    expect(StorageTTL.get(STORAGE_KEYS.REFRESH_TOKEN)).toBeNull();
  });
});

describe('account pages', () => {
  it.each([
    ['2025-03-07T10:00:00Z', 'en', 'March 07, 2025'],
    ['2025-03-07T10:00:00Z', 'zh', '2025-03-07'],
    [undefined, 'en', ''],
    ['not a date', 'zh', ''],
  ])('join date %s in %s is "%s"', (createdAt, language, shown) => expect(formatJoinDate(createdAt, language)).toBe(shown));

  it('"/user" with nobody signed in shows "--" in both places', () => {
    renderAt('/user');
    expect(screen.getAllByText('--')).toHaveLength(2);
    expect(screen.getByText('Account Settings')).toBeInTheDocument();
    expect(screen.getByText('Connections')).toBeInTheDocument();
  });

  it('"/user" in Chinese shows the e-mail and the join date', async () => {
    await i18n.changeLanguage('zh');
    renderAt('/user', registeredUser({ created_at: '2025-03-07T10:00:00Z' }));
    expect(screen.getByText('注册日期：2025-03-07')).toBeInTheDocument();
    expect(screen.getAllByText('ada@example.test')).toHaveLength(2);
    expect(screen.getByText('账户设置')).toBeInTheDocument();
  });

  it('"/" shows the header and the footer around an empty middle', () => {
    renderAt('/');
    expect(document.querySelector('header.tab-bar-container')).not.toBeNull();
    expect(document.querySelector('footer.site-footer')).not.toBeNull();
    expect(document.querySelector('.account-layout__main')).toBeEmptyDOMElement();
  });

  it.each([
    ['/no-such-page', 'Oops, something went wrong'],
    ['/contact-us', 'Your All-in-One  Research  Assistant'],
    ['/institution', 'Institution Login'],
  ])('%s shows "%s"', (path, text) => {
    vi.stubGlobal('fetch', vi.fn(async () => new Response('{}', { status: 500 })));
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    renderAt(path);
    expect(screen.getByText(text, { normalizer: (s) => s })).toBeInTheDocument();
  });
});

describe('the contact page and the support address', () => {
  it.each([
    ['', null],
    ['help@tessarka.example', 'mailto:help@tessarka.example'],
  ])('support address "%s": mail link %s', (supportEmail, href) => {
    const config = brand.getCurrentBrandConfig();
    vi.spyOn(brand, 'getCurrentBrandConfig').mockReturnValue({ ...config, supportEmail });
    renderAt('/contact-us');
    const main = document.querySelector('.contact-page__main')!;
    expect(main.querySelector('a[href^="mailto:"]')?.getAttribute('href') ?? null).toBe(href);
  });
});

describe('the contact page and the maker\'s channels', () => {
  afterEach(() => vi.unstubAllEnvs());

  const channels = JSON.stringify([
    { name: 'Blog', url: 'https://blog.example.test/tessarka' },
    { name: 'WeChat', qr: '/assets/wechat-qr.png' },
    { name: 'Broken', url: 'javascript:alert(1)' },
    { name: '', url: 'https://nameless.example.test' },
  ]);

  it('lists the usable channels between the title and the mail address; a page opens in a new window, a QR picture shows on hover', async () => {
    vi.stubEnv('VITE_SOCIAL_CHANNELS', channels);
    const config = brand.getCurrentBrandConfig();
    vi.spyOn(brand, 'getCurrentBrandConfig').mockReturnValue({ ...config, supportEmail: 'help@tessarka.example' });
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    renderAt('/contact-us');
    const main = document.querySelector('.contact-page__main')!;
    const order = [...main.children].map((child) => child.tagName.toLowerCase() + (child.className ? `.${child.className}` : ''));
    expect(order.slice(0, 3)).toEqual(['h1', 'ul.contact-page__channels', 'a']);
    const items = [...main.querySelectorAll('.contact-page__channels li > *')].map((item) => item.getAttribute('aria-label'));
    expect(items).toEqual(['Blog', 'WeChat']);
    fireEvent.click(screen.getByRole('link', { name: 'Blog' }));
    expect(open).toHaveBeenCalledWith('https://blog.example.test/tessarka', '_blank');
    fireEvent.mouseEnter(screen.getByRole('button', { name: 'WeChat' }));
    expect(await screen.findByRole('img', { name: 'WeChat' })).toHaveAttribute('src', '/assets/wechat-qr.png');
  });

  it.each([
    ['no setting', ''],
    ['an unreadable setting', '{not json'],
    ['no usable entry', JSON.stringify([{ name: 'X', url: 'ftp://x' }])],
  ])('%s: no channel list', (_name, value) => {
    vi.stubEnv('VITE_SOCIAL_CHANNELS', value);
    renderAt('/contact-us');
    expect(document.querySelector('.contact-page__channels')).toBeNull();
  });
});

describe('boot gates', () => {
  it('an old address leaves before anything renders', async () => {
    const replace = vi.fn();
    window.history.replaceState(null, '', '/search?q=x');
    vi.stubGlobal('location', { ...window.location, pathname: '/search', search: '?q=x', replace });
    const store = makeStore();
    const { container } = render(
      <Provider store={store}>
        <I18nextProvider i18n={i18n}>
          <AccountWithRedirectCheck />
        </I18nextProvider>
      </Provider>,
    );
    await waitFor(() => expect(replace).toHaveBeenCalledWith('/app/search?q=x'));
    expect(container).toBeEmptyDOMElement();
    window.history.replaceState(null, '', '/');
  });
});
