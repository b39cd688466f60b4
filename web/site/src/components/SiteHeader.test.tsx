import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { getCookie } from '@tessarka/common/storage';
import { generateUrlHash, writeAvatarCache } from '@tessarka/common/testing';

import { SiteHeader } from './SiteHeader';
import { SiteProviders } from './SiteProviders';

const navigation = vi.hoisted(() => ({ pathname: '/', push: vi.fn() }));
vi.mock('next/navigation', () => ({
  usePathname: () => navigation.pathname,
  useRouter: () => ({ push: navigation.push }),
}));

afterEach(() => {
  navigation.push.mockReset();
  window.history.replaceState(null, '', '/');
});

function renderHeader(address: string) {
  const url = new URL(address, 'http://127.0.0.1');
  navigation.pathname = url.pathname;
  window.history.replaceState(null, '', address);
  return render(
    <SiteProviders>
      <SiteHeader />
    </SiteProviders>,
  );
}

// A token whose payload names the user; the signature is not read by the page.
const TOKEN = `e30.${btoa(JSON.stringify({ sub: 'u-1', name: 'Ada' })).replace(/=+$/, '')}.sig`;

describe('the site header', () => {
  it.each([
    ['/en/feeds-landing?x=1', '中文', '/zh/feeds-landing?x=1', 'zh'],
    ['/zh/paper?vyd=3', 'English', '/en/paper?vyd=3', 'en'],
  ])('on %s choosing %s moves to %s', async (address, label, target, lang) => {
    renderHeader(address);
    fireEvent.click(screen.getByRole('button', { name: /^(Language|语言)$/ }));
    fireEvent.click(await screen.findByText(label));
    expect(navigation.push.mock.calls).toEqual([[target]]);
    expect(JSON.parse(window.localStorage.getItem('tsr_lang') ?? 'null')).toEqual({ value: lang });
    expect(getCookie('tsr_lang')).toBe(lang);
  });

  it('shows the sign-in entries without a stored user, and the avatar with one', async () => {
    const { unmount } = renderHeader('/en/feeds-landing');
    expect(screen.getByRole('button', { name: 'Sign In' })).toBeTruthy();
    unmount();
    window.localStorage.setItem('tsr_user_data', JSON.stringify({ value: { token: TOKEN, email: 'ada@example.org' } }));
    const { container } = renderHeader('/en/feeds-landing');
    await waitFor(() => expect(container.querySelector('.site-avatar')).not.toBeNull());
    expect(screen.queryByRole('button', { name: 'Sign In' })).toBeNull();
  });

  it("shows the signed-in user's own picture", async () => {
    const picture = 'https://cdn.example.test/ada.png';
    const drawn = 'data:image/png;base64,QURB';
    writeAvatarCache(generateUrlHash(picture), drawn);
    const token = `e30.${btoa(JSON.stringify({ sub: 'u-1', name: 'Ada', picture })).replace(/=+$/, '')}.sig`;
    window.localStorage.setItem('tsr_user_data', JSON.stringify({ value: { token, email: 'ada@example.org' } }));
    const { container } = renderHeader('/en/feeds-landing');
    await waitFor(() => expect(container.querySelector('.site-avatar img')?.getAttribute('src')).toBe(drawn));
  });
});
