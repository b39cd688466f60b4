'use client';
// In the desktop, pages opened in a new window become tabs; installed once the page is mounted.
import { useEffect } from 'react';

import { installDesktopWindowOpenBridge } from '@tessarka/common/desktop';

export function DesktopBridge() {
  useEffect(() => {
    installDesktopWindowOpenBridge();
  }, []);
  return null;
}
