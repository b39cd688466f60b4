// The frame the workspace document paints before any of its code has run (index.html: the
// layout's background, the sidebar or the header, and a spinner in the screen's place). It lies
// under everything the application draws; once the application's own frame is committed it is
// removed, so no screen ever shows it through a transparent part.
import { useLayoutEffect } from 'react';

const BOOT_CLASSES = ['boot-app', 'boot-narrow', 'boot-bare', 'boot-collapsed'];

export function dismissBootFrame(doc: Document = document): void {
  doc.getElementById('boot-frame')?.remove();
  doc.documentElement.classList.remove(...BOOT_CLASSES);
}

/** Rendered with the application's first frame: removes the boot frame before that frame is painted. */
export function BootFrameDismissal(): null {
  useLayoutEffect(() => dismissBootFrame(), []);
  return null;
}
