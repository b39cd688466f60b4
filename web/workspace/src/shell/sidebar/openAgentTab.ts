// Agent pages of the public site open in a tab of the desktop, else in a new window.
import { getSiteUrl } from '../../config/env';
import { desktopInvoke, isDesktopRuntime } from '../../desktop';

export async function openAgentTab(path: string): Promise<void> {
  if (!isDesktopRuntime()) {
    window.open(path, '_blank');
    return;
  }
  const url = `${getSiteUrl() ?? ''}${path}`;
  try {
    await desktopInvoke('open_tab', { url });
  } catch (error) {
    console.warn('[open_tab] failed', error);
    window.open(url, '_blank');
  }
}
