// The keys that scroll a page (Page Down, End, the arrows, Space) scroll the page beside the sidebar
// too. That page scrolls inside the window's fixed frame, not as the document, so a key pressed with
// nothing focused, or with the focus left on a sidebar entry, would reach no scrolling element: the
// browser scrolls only the focused element's scrolling ancestors (or the document). Such a key moves
// the focus to the page's scrolling pane first and then takes its usual course there.
import { useEffect, type RefObject } from 'react';

const PAGE_KEYS = new Set(['PageDown', 'PageUp', 'End', 'Home', 'ArrowDown', 'ArrowUp', ' ']);
// Keys that do nothing else on a focused control; Space and the arrows act on many controls.
const PAGING_KEYS = new Set(['PageDown', 'PageUp', 'End', 'Home']);

const EDITABLE = 'input, textarea, select, [contenteditable=""], [contenteditable="true"]';

/** Whether an element between `from` and `frame` can scroll by itself. */
function scrollsBelow(from: Element, frame: Element): boolean {
  for (let element: Element | null = from; element && element !== frame; element = element.parentElement) {
    const { overflowY } = getComputedStyle(element);
    if ((overflowY === 'auto' || overflowY === 'scroll') && element.scrollHeight > element.clientHeight) return true;
  }
  return false;
}

/** Whether a key pressed on `target` would scroll nothing, so it should scroll the page instead. */
export function keyScrollsNothing(event: KeyboardEvent, frame: Element, page: Element): boolean {
  if (event.defaultPrevented || event.altKey || event.ctrlKey || event.metaKey || !PAGE_KEYS.has(event.key)) return false;
  const target = event.target;
  if (target === document.body || target === document.documentElement) return true;
  // A control of the frame outside the page (the sidebar, the narrow header), for the paging keys.
  if (!(target instanceof Element) || !frame.contains(target) || page.contains(target)) return false;
  if (!PAGING_KEYS.has(event.key) || target.closest(EDITABLE)) return false;
  return !scrollsBelow(target, frame);
}

export function usePageKeyScrolling(frame: RefObject<HTMLElement | null>, page: RefObject<HTMLElement | null>) {
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (frame.current && page.current && keyScrollsNothing(event, frame.current, page.current)) {
        page.current.focus({ preventScroll: true });
      }
    };
    // Bubbling, after the page's own handlers: a key a control used (a menu's Home and End) is left.
    document.addEventListener('keydown', onKeyDown);
    return () => document.removeEventListener('keydown', onKeyDown);
  }, [frame, page]);
}
