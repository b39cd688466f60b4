// Page set-ups run once when the workspace script loads.

export function updateViewportHeight(): void {
  document.documentElement.style.setProperty('--vh', `${window.innerHeight * 0.01}px`);
}

export function setupViewportHeight(): void {
  if (typeof window === 'undefined') return;
  const supportsDvh = typeof CSS !== 'undefined' && typeof CSS.supports === 'function' && CSS.supports('height', '100dvh');
  if (supportsDvh) return;
  updateViewportHeight();
  window.addEventListener('resize', updateViewportHeight);
  window.addEventListener('orientationchange', () => setTimeout(updateViewportHeight, 100));
}

export function getOsFontFamily(): string | undefined {
  if (typeof document === 'undefined') return undefined;
  const classes = document.documentElement.classList;
  if (classes.contains('os-mac')) {
    return '"PingFang SC", "Hiragino Sans GB", "Helvetica Neue", Arial, sans-serif !important';
  }
  if (classes.contains('os-win')) return '"Microsoft YaHei", "Segoe UI", Arial, sans-serif !important';
  return undefined;
}
