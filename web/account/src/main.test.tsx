import { afterEach, expect, it, vi } from 'vitest';

// The boot renders into "root"; here only what it does to the document before that matters.
const rendered = vi.fn();
vi.mock('react-dom/client', () => ({ createRoot: () => ({ render: rendered, unmount: () => undefined }) }));

afterEach(() => {
  document.documentElement.className = '';
  window.history.replaceState(null, '', '/');
});

it('the boot takes the route from the shell, marks the system as the workspace does (any letter case), then renders', async () => {
  vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue('an agent on windows in lower case');
  document.documentElement.classList.add('os-mac');
  window.history.replaceState(null, '', '/base/index.html?__tessarka_route=%2Fcontact-us');
  await import('./main');
  expect(window.location.pathname).toBe('/contact-us');
  expect(document.documentElement.classList.contains('os-win')).toBe(true);
  expect(document.documentElement.classList.contains('os-mac')).toBe(false);
  await vi.waitFor(() => expect(rendered).toHaveBeenCalledTimes(1));
});
