// Agent pages of the public site open in a tab of the desktop, else in a new window.
import { getSiteUrl } from '@tessarka/common/env';
import { desktopInvoke, isDesktopRuntime } from '@tessarka/common/desktop';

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
