import '../testing/polyfills';

import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import * as brand from '@tessarka/common/brand';
import { fixtureResponse } from '../../test/service';
import i18n from '../../i18n';
import { StorageTTL } from '@tessarka/common/storage';
import { fixtureByName } from '../../../../../tests/fixtures/service/fixtures.mjs';
import { renderShell } from '../../test/renderShell';
import { Footer } from './Footer';
import { InstitutionPage } from './InstitutionPage';
import {
  DEFAULT_INSTITUTION_ICON,
  fetchInstitutions,
  institutionAuthorizeUrl,
  matchInstitutions,
  mockInstitutions,
  safeRedirectUri,
  OIDC_STATE_KEY,
  type Institution,
} from './institutions';
import { Logo, LogoCorvaneImg, logoSize } from './Logo';
import { NotFound } from '../../components/NotFound';
import { SearchInput } from './SearchInput';

afterEach(() => {
  vi.unstubAllGlobals();
  vi.unstubAllEnvs();
  vi.restoreAllMocks();
  void i18n.changeLanguage('en');
});

describe('Logo', () => {
  it.each<[string | number | undefined, number]>([
    ['small', 20],
    ['large', 60],
    [30, 30],
    ['30', 30],
    [undefined, 43],
    ['abc', 43],
  ])('size %s is %i px', (size, px) => expect(logoSize(size)).toBe(px));

  it('the desktop brand shows its picture even when an SVG is asked for, named by the brand', () => {
    render(<Logo type="svg" size="small" />);
    const picture = screen.getByRole('img', { name: 'Tessarka' });
    expect(picture.tagName).toBe('IMG');
    expect(picture).toHaveAttribute('src', LogoCorvaneImg);
    expect(picture).toHaveAttribute('width', '20');
  });
});

describe('Footer', () => {
  it.each([
    ['en', undefined, '/en/scholar-search?f=nav', 'Zudiver Oduzav'],
    ['zh', undefined, '/zh/scholar-search?f=nav', '搜索'],
    ['en', 'zh', '/zh/scholar-search?f=nav', 'Zudiver Oduzav'],
  ])('language %s, locale %s', async (language, locale, search, label) => {
    await i18n.changeLanguage(language);
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    renderShell(<Footer locale={locale} className="extra" />);
    expect(document.querySelector('footer')).toHaveClass('site-footer', 'extra');
    // The build has no FAQ page: no link leads to the not-found page.
    expect(screen.queryAllByRole('link', { name: language === 'en' ? 'FAQ' : '常见问题' })).toEqual([]);
    expect(screen.getAllByRole('link', { name: language === 'en' ? 'Privacy Policy' : i18n.t('footer.privacyPolicy') })[0]).toHaveAttribute('href', '/privacy-policy');
    fireEvent.click(screen.getByRole('button', { name: label }));
    expect(open).toHaveBeenCalledWith(search, '_self');
  });

  it.each([
    ['', null],
    ['help@tessarka.example', 'mailto:help@tessarka.example'],
  ])('support address "%s": the contact column links %s', (supportEmail, href) => {
    const config = brand.getCurrentBrandConfig();
    vi.spyOn(brand, 'getCurrentBrandConfig').mockReturnValue({ ...config, supportEmail });
    const { container } = renderShell(<Footer />);
    expect(container.querySelector('.site-footer__contact')?.querySelector('a')?.getAttribute('href') ?? null).toBe(href);
    expect(screen.queryByText('Contact Us', { selector: 'h4' }) !== null).toBe(href !== null);
    expect(container.querySelector('a[href="mailto:"]')).toBeNull();
  });
});

describe('NotFound', () => {
  let assign: ReturnType<typeof vi.fn>;
  beforeEach(() => {
    assign = vi.fn();
    vi.stubGlobal('location', { ...window.location, assign, hostname: 'app.example.test' });
  });

  it.each([
    ['', 'home'],
    ['https://app.example.test/app/library', 'back'],
    ['https://elsewhere.example.org/', 'home'],
  ])('referrer "%s" sends %s', async (referrer, where) => {
    vi.spyOn(document, 'referrer', 'get').mockReturnValue(referrer);
    const back = vi.spyOn(window.history, 'back').mockImplementation(() => undefined);
    renderShell(<NotFound />);
    expect(screen.getByText('Oops, something went wrong')).toBeInTheDocument();
    expect(screen.getByText('404')).toBeInTheDocument();
    fireEvent.click(await screen.findByRole('button', { name: /Go Back to Prev Page/ }));
    if (where === 'home') expect(assign).toHaveBeenCalledWith('/');
    else expect(back).toHaveBeenCalled();
  });
});

describe('institutions', () => {
  const list: Institution[] = [
    ...mockInstitutions,
    { id: '9', zh: '南岭 学院', en: 'Nanling College', icon: '', directSignIn: 'social:n', scope: 'openid' },
  ];

  it.each([
    ['XICHUAN', ['2']],
    ['西川', ['2']],
    [' 学院', ['9']],
    [' College', ['9']],
    ['zzz', []],
  ])('query "%s" matches %j', (query, ids) => expect(matchInstitutions(list, query).map((i) => i.id)).toEqual(ids));

  const fetcherFor = (name: string) => vi.fn(async () => fixtureResponse(fixtureByName(name)));

  it.each([
    ['organizations-ok', ['1', '2', '10', '12']],
    ['organizations-code-1', ['1', '2']],
    ['organizations-malformed', ['1', '2']],
  ])('%s gives %j', async (fixture, ids) => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const result = await fetchInstitutions(fetcherFor(fixture) as unknown as typeof fetch);
    expect(result.map((i) => i.id)).toEqual(ids);
    if (fixture === 'organizations-ok') {
      expect(result[3].icon).toBe(DEFAULT_INSTITUTION_ICON);
      expect(result[3].scope).toBe('openid profile email');
      expect(error).not.toHaveBeenCalled();
    } else expect(error).toHaveBeenCalledWith('Failed to fetch organizations:', expect.any(Error));
  });

  it('a failed request leaves the built-in list', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const result = await fetchInstitutions((async () => {
      throw new TypeError('network');
    }) as unknown as typeof fetch);
    expect(result).toEqual(mockInstitutions);
  });

  const origin = 'https://app.example.test';
  it.each([
    [null, `${origin}/app/search`],
    [`${origin}/app/library?x=1&y=2`, `${origin}/app/library?x=1&y=2`],
    ['tessarka://callback?from=institution', 'tessarka://callback?from=institution'],
    ['tessarka://elsewhere/callback', `${origin}/app/search`],
    ['https://evil.example.org/app/search', `${origin}/app/search`],
    ['https://app.example.test:8443/app/search', `${origin}/app/search`],
    ['http://app.example.test/app/search', `${origin}/app/search`],
    ['/app/library', `${origin}/app/search`],
    ['javascript:alert(1)', `${origin}/app/search`],
  ])('return address %s → %s', (candidate, expected) => expect(safeRedirectUri(candidate, origin)).toBe(expected));

  const desktop = 'tessarka-app://localhost';
  it.each([
    [null, `${desktop}/app/search`],
    [`${desktop}/app/library?x=1`, `${desktop}/app/library?x=1`],
    ['tessarka-app://elsewhere/app/library', `${desktop}/app/search`],
    ['https://localhost/app/library', `${desktop}/app/search`],
  ])('on the desktop origin, return address %s → %s', (candidate, expected) => expect(safeRedirectUri(candidate, desktop)).toBe(expected));

  it.each([
    ['', 'tessarka-app://localhost/app/search'],
    ['?app_redirect_uri=tessarka-app%3A%2F%2Flocalhost%2Fapp%2Flibrary', 'tessarka-app://localhost/app/library'],
  ])('on the desktop scheme (origin "null") the page returns to the app itself (%s)', async (search, expected) => {
    vi.stubGlobal('fetch', fetcherFor('organizations-ok'));
    const assign = vi.fn();
    vi.stubGlobal('location', { ...window.location, assign, protocol: 'tessarka-app:', host: 'localhost', origin: 'null', search });
    renderShell(<InstitutionPage />, { path: '/institution' });
    fireEvent.change(screen.getByRole('textbox', { name: 'Input institution name' }), { target: { value: 'donghu' } });
    fireEvent.click(await screen.findByRole('button', { name: /东湖大学/ }));
    expect(new URL(assign.mock.calls[0][0], 'https://id.example.test').searchParams.get('redirect_uri')).toBe(expected);
  });

  it('the authorisation address carries the keys in order, the whole return address, then the state', () => {
    vi.stubEnv('VITE_LOGTO_ENDPOINT', 'https://id.example.test');
    vi.stubEnv('VITE_LOGTO_CLIENT_ID', 'client-1');
    const redirect = `${origin}/app/library?a=1&b=2`;
    const url = new URL(institutionAuthorizeUrl(mockInstitutions[0], redirect));
    expect(`${url.origin}${url.pathname}`).toBe('https://id.example.test/oidc/auth');
    expect(Array.from(url.searchParams.keys())).toEqual(['response_type', 'client_id', 'redirect_uri', 'scope', 'direct_sign_in', 'state']);
    expect(url.searchParams.get('redirect_uri')).toBe(redirect);
    expect(url.searchParams.get('direct_sign_in')).toBe(mockInstitutions[0].directSignIn);
    const state = url.searchParams.get('state')!;
    expect(StorageTTL.get(OIDC_STATE_KEY)).toBe(state);
    expect(JSON.parse(state).nonce).toMatch(/^[0-9a-f]{32}$/);
  });

  it('the page lists matches, shows "not found" in Chinese, and a row loads the provider', async () => {
    vi.stubGlobal('fetch', fetcherFor('organizations-ok'));
    const assign = vi.fn();
    vi.stubGlobal('location', { ...window.location, assign, origin: 'http://localhost:3000', search: '?app_redirect_uri=https%3A%2F%2Fevil.example.org%2F' });
    await i18n.changeLanguage('zh');
    renderShell(<InstitutionPage />, { path: '/institution' });
    expect(screen.getByText('机构认证登录')).toBeInTheDocument();
    const box = screen.getByRole('textbox', { name: '输入机构名称' });
    fireEvent.change(box, { target: { value: 'donghu' } });
    fireEvent.click(await screen.findByRole('button', { name: /东湖大学/ }));
    const address = new URL(assign.mock.calls[0][0], 'http://localhost:3000');
    expect(address.searchParams.get('redirect_uri')).toBe('http://localhost:3000/app/search');
    fireEvent.change(box, { target: { value: 'nowhere' } });
    expect(screen.getByText('没有找到您的组织')).toBeInTheDocument();
  });
});

describe('SearchInput', () => {
  it.each([
    ['  paper  ', true, false, ['paper']],
    ['   ', true, false, []],
    ['', false, false, []],
    ['two', true, true, []],
  ])('Enter on "%s" (canDisable %s, shift %s)', (text, canDisable, shift, calls) => {
    const onEnter = vi.fn();
    render(<SearchInput placeholder="find" onEnter={onEnter} canDisable={canDisable} />);
    const box = screen.getByRole('textbox');
    fireEvent.change(box, { target: { value: text } });
    fireEvent.keyDown(box, { key: 'Enter', shiftKey: shift });
    expect(onEnter.mock.calls.map((call) => call[0])).toEqual(calls);
  });

  it('the button sends the trimmed text unless empty and disabling', () => {
    const onSend = vi.fn();
    render(<SearchInput placeholder="find" onSend={onSend} />);
    const button = screen.getByRole('button', { name: 'find' });
    fireEvent.click(button);
    expect(onSend).not.toHaveBeenCalled();
    expect(button).not.toHaveClass('is-active');
    fireEvent.change(screen.getByRole('textbox'), { target: { value: ' a b ' } });
    fireEvent.click(button);
    expect(onSend).toHaveBeenCalledWith('a b');
  });
});
