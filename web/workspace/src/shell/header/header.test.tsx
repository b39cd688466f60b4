import '../testing/polyfills';

import { fireEvent, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi, type MockInstance } from 'vitest';

import { installFakeBridge, removeDesktopGlobals } from '@tessarka/common/desktop/testing';
import * as update from '../../features/update';
import * as signIn from '../../entities/user/signIn';
import i18n from '../../i18n';
import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import { registeredUser, renderShell, setInnerWidth } from '../../test/renderShell';
import { Header } from './Header';
import { tabItems, landingTabItems } from './headerTabs';
import { LanguageSwitch } from './LanguageSwitch';
import { UserMenu } from './UserMenu';
import { contactUsTarget, menuDisplayName, routeEntryMethod } from './userMenuItems';

let assign: ReturnType<typeof vi.fn>;
let open: MockInstance<typeof window.open>;

beforeEach(() => {
  assign = vi.fn();
  vi.stubGlobal('location', { ...window.location, assign, pathname: '/app/search', origin: 'http://localhost:3000' });
  open = vi.spyOn(window, 'open').mockReturnValue(null);
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.unstubAllEnvs();
  removeDesktopGlobals();
  vi.restoreAllMocks();
  void i18n.changeLanguage('en');
  document.title = '';
});

describe('header tabs', () => {
  it('the desktop brand has exactly two tabs in both headers', () => {
    expect(tabItems.map((tab) => tab.key)).toEqual(['scholarSearch', '/app/scholar-qa']);
    expect(landingTabItems.map((tab) => tab.key)).toEqual(['scholarSearch', '/app/scholar-qa']);
    setInnerWidth(1280);
    renderShell(<Header />, { path: '/app/library' });
    expect(Array.from(document.querySelectorAll('.header-tab')).map((tab) => tab.textContent)).toEqual(['Zudiver Oduzav', 'Agent']);
  });

  it.each([
    ['/app/scholar-qa', 'en', 'Scholar QA', 'Agent'],
    ['/app/scholar-qa', 'zh', '学术问答', 'Agent'],
    ['/scholar-search', 'en', '', null],
    ['/app/search', 'en', '', null],
  ])('on %s (%s) the title is "%s" and the active tab %s', async (path, language, title, active) => {
    await i18n.changeLanguage(language);
    setInnerWidth(1280);
    renderShell(<Header />, { path });
    await waitFor(() => expect(document.title).toBe(title));
    expect(document.querySelector('.header-tab.is-active')?.textContent ?? null).toBe(active);
  });

  it('a narrow window on "/app/scholar-qa" still sets "Scholar QA" and shows the drawer button', () => {
    setInnerWidth(700);
    const listener = vi.fn();
    window.addEventListener('open-mobile-recent', listener);
    renderShell(<Header />, { path: '/app/scholar-qa' });
    expect(document.title).toBe('Scholar QA');
    fireEvent.click(screen.getByRole('button', { name: 'Recent' }));
    expect(listener).toHaveBeenCalledTimes(1);
    window.removeEventListener('open-mobile-recent', listener);
  });

  // The tools drawer names its items as the wide toolbar does; the tools button has only an icon.
  it.each([
    ['en', 'More', ['Search More', 'Issue Report']],
    ['zh', '更多', ['搜索更多', '事件上报']],
  ])('(%s) the narrow tools button "%s" opens %j', async (language, button, items) => {
    await i18n.changeLanguage(language);
    setInnerWidth(700);
    renderShell(<Header />, { path: '/app/search/s-1', route: '/app/search/:uuid' });
    fireEvent.click(screen.getByRole('button', { name: button }));
    const found = await screen.findAllByRole('button', { name: new RegExp(`^(${items.join('|')})$`) }, { timeout: 60_000 });
    expect(found.map((item) => item.textContent?.trim())).toEqual(items);
    expect(found.map((item) => item.getAttribute('aria-disabled'))).toEqual(['true', 'true']);
  });

  it.each([
    ['en', 'Zudiver Oduzav', '/en/scholar-search?f=nav'],
    ['zh', '学术搜索', '/zh/scholar-search?f=nav'],
    ['en', 'Agent', '/app/scholar-qa'],
  ])('(%s) a click on "%s" loads %s', async (language, label, address) => {
    await i18n.changeLanguage(language);
    setInnerWidth(1280);
    renderShell(<Header />, { path: '/app/library' });
    fireEvent.click(screen.getByRole('button', { name: label }));
    expect(assign).toHaveBeenCalledWith(address);
  });
});

describe('user menu', () => {
  it.each([
    [{ preferred_username: 'Ada Byron K' }, 'Ada Byron ...'],
    [{ preferred_username: 'Ada Byron!' }, 'Ada Byron!'],
    [{ name: '张三' }, '张三'],
    [{ username: 'ada', email: 'a@b' }, 'ada'],
    [{}, 'User'],
    [null, 'User'],
  ])('name of %j is "%s"', (user, shown) => expect(menuDisplayName(user)).toBe(shown));

  it.each([
    ['/app/search', true, 'open'],
    ['/app/search/x', false, 'location'],
    ['/app/library', true, 'location'],
    ['/app/library', false, 'open'],
  ])('route entry on %s with targetIsSearch %s uses %s', (path, search, method) => expect(routeEntryMethod(path, search)).toBe(method));

  it('shows name and e-mail, "-" without e-mail, and no update entry outside the desktop', () => {
    renderShell(<UserMenu />, { state: registeredUser({ preferred_username: 'Grace Hopper Jr', email: undefined }) });
    expect(screen.getByText('Grace Hopp...')).toBeInTheDocument();
    expect(screen.getByText('-')).toBeInTheDocument();
    expect(screen.queryByText('Check for Updates')).toBeNull();
    // This build supplies no feedback form: the entry is not shown.
    expect(Array.from(document.querySelectorAll('.user-menu__entry')).map((entry) => entry.textContent)).toEqual([
      'My Account›',
      'Contact Us›',
      'Sign Out›',
    ]);
  });

  it('in the desktop "Check for Updates" comes first and runs the manual flow without closing the menu', async () => {
    installFakeBridge();
    const flow = vi.spyOn(update, 'runDesktopUpdateFlow').mockResolvedValue();
    const onMenuClick = vi.fn();
    await i18n.changeLanguage('zh');
    renderShell(<UserMenu onMenuClick={onMenuClick} />, { state: registeredUser() });
    expect(document.querySelector('.user-menu__entry')?.textContent).toBe('检查更新›');
    fireEvent.click(screen.getByText('检查更新'));
    expect(flow).toHaveBeenCalledWith(expect.objectContaining({ mode: 'manual' }));
    expect(onMenuClick).not.toHaveBeenCalled();
  });

  it('"Sign Out" clears the user, then signs out at the provider', () => {
    const logout = vi.spyOn(signIn, 'logoutLogto').mockResolvedValue();
    const { store, actions } = renderShell(<UserMenu />, { state: registeredUser() });
    fireEvent.click(screen.getByText('Sign Out'));
    expect(store.getState().user.user).toBeNull();
    expect(actions).toContain('user/clearUser');
    expect(logout).toHaveBeenCalledTimes(1);
  });

  it('"My Account" opens the profile dialog', async () => {
    const { store } = renderShell(<UserMenu />, { state: registeredUser() });
    fireEvent.click(screen.getByText('My Account'));
    expect(store.getState().user.showProfile).toBe(true);
    expect(await screen.findByText('My Profile', { selector: 'h3' })).toBeInTheDocument();
  });

  it.each(['', ' ', 'javascript:alert(1)'])('feedback address "%s": no entry', (address) => {
    vi.stubEnv('VITE_FEEDBACK_URL', address);
    renderShell(<UserMenu />, { state: registeredUser() });
    expect(screen.queryByText('Feedback')).toBeNull();
  });

  it.each([
    ['https://forms.example.test/f', false, [['https://forms.example.test/f', '_blank']]],
    ['https://forms.example.test/f', true, []],
  ])('feedback address "%s" (desktop %s)', async (address, desktop, windowOpens) => {
    vi.stubEnv('VITE_FEEDBACK_URL', address);
    const { invoke } = desktop ? installFakeBridge() : { invoke: undefined };
    renderShell(<UserMenu />, { state: registeredUser() });
    fireEvent.click(screen.getByText('Feedback'));
    await waitFor(() => expect(open.mock.calls).toEqual(windowOpens));
    if (desktop) expect(invoke).toHaveBeenCalledWith('open_system_url', { url: address });
  });

  it('a failed open_system_url for the feedback form warns and falls back', async () => {
    vi.stubEnv('VITE_FEEDBACK_URL', 'https://forms.example.test/f');
    installFakeBridge(() => {
      throw new Error('Only http(s) URLs are supported');
    });
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    renderShell(<UserMenu />, { state: registeredUser() });
    fireEvent.click(screen.getByText('Feedback'));
    await waitFor(() => expect(warn).toHaveBeenCalledWith('[UserMenu] open_system_url failed', expect.any(Error)));
  });

  it.each([
    [false, '/contact-us'],
    [true, '/base/index.html?__tessarka_route=%2Fcontact-us'],
  ])('"Contact Us" (desktop %s) goes to %s', (desktop, address) => {
    expect(contactUsTarget(desktop)).toBe(address);
    if (desktop) installFakeBridge();
    renderShell(<UserMenu />, { state: registeredUser() });
    fireEvent.click(screen.getByText('Contact Us'));
    // In a browser on a search page exactly one condition holds, so the location is set.
    if (desktop) expect(open).toHaveBeenCalledWith(address, '_blank');
    else expect(assign).toHaveBeenCalledWith(address);
  });

  it('the inline language row stands before "Sign Out" and flips the language on one click', async () => {
    renderShell(<UserMenu showLanguageSwitch alwaysShowLanguageSwitch />, { state: registeredUser() });
    const entries = Array.from(document.querySelectorAll('.user-menu__entry')).map((entry) => entry.textContent);
    expect(entries.slice(-2)).toEqual(['LanguageEnglish ⇄', 'Sign Out›']);
    fireEvent.click(screen.getByRole('button', { name: 'Language' }));
    await waitFor(() => expect(i18n.language).toBe('zh'));
    expect(document.cookie).toContain('tsr_lang=zh');
  });
});

describe('header language switch', () => {
  it('stores the language and writes the cookie; the menu marks the current one', async () => {
    renderShell(<LanguageSwitch />);
    const trigger = screen.getByRole('button', { name: 'Language' });
    expect(trigger).toHaveAttribute('aria-expanded', 'false');
    fireEvent.click(trigger);
    expect(screen.getByRole('menu')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('menuitem', { name: '中文' }));
    await waitFor(() => expect(i18n.language).toBe('zh'));
    expect(StorageTTL.get(STORAGE_KEYS.LANG)).toBe('zh');
    expect(document.cookie).toContain('tsr_lang=zh');
    expect(screen.queryByRole('menu')).toBeNull();
  });
});
