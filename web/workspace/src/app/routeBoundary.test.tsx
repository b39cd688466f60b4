import '../shell/testing/polyfills';

import { screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { getEnvMode } from '@tessarka/common/env';
import i18n from '../i18n';
import { SideBarLayout } from './layouts/SideBarLayout';
import { renderShell, setInnerWidth } from '../test/renderShell';
import { AppRoutes, type RouteEntry } from './routes';

function Broken(): JSX.Element {
  throw new Error('screen failed to render');
}

const table = (): RouteEntry[] => [
  {
    path: '/app',
    element: <SideBarLayout />,
    environment: [getEnvMode()],
    children: [{ path: '/app/library', element: <Broken />, environment: [getEnvMode()] }],
  },
];

afterEach(() => {
  vi.restoreAllMocks();
  void i18n.changeLanguage('en');
});

describe('a screen that fails to render', () => {
  it.each([
    ['en', 'Something went wrong on this page.', 'Reload'],
    ['zh', '此页面出错了。', '重新加载'],
  ])('keeps the sidebar and offers Reload (%s)', async (lang, text, reload) => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await i18n.changeLanguage(lang);
    setInnerWidth(1280);
    const { container } = renderShell(<AppRoutes routes={table()} />, { path: '/app/library' });
    const alert = await screen.findByRole('alert');
    expect(alert.textContent).toContain(text);
    expect(screen.getByRole('button', { name: reload })).toBeTruthy();
    expect(container.querySelector('.web-sidebar')).not.toBeNull();
  });
});
