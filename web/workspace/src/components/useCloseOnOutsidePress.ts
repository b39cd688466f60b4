// While `open`, a press anywhere outside the element of `box` calls `close` (menus and pickers that
// fold away when the user presses elsewhere). Pointer-down reports a mouse button, a finger and a
// pen alike, before the page acts on the press; touch-start is heard too, for engines that deliver
// touches without pointer events. Both run in the capture phase, so an element that stops the
// press from bubbling still folds the menu.
import { useEffect, useRef, type RefObject } from 'react';

const CAPTURE = { capture: true } as const;
const CAPTURE_PASSIVE = { capture: true, passive: true } as const;

export function useCloseOnOutsidePress(box: RefObject<HTMLElement>, open: boolean, close: () => void): void {
  const closeRef = useRef(close);
  closeRef.current = close;
  useEffect(() => {
    if (!open) return;
    const onPress = (event: Event) => {
      if (box.current && !box.current.contains(event.target as Node | null)) closeRef.current();
    };
    document.addEventListener('pointerdown', onPress, CAPTURE);
    document.addEventListener('touchstart', onPress, CAPTURE_PASSIVE);
    return () => {
      document.removeEventListener('pointerdown', onPress, CAPTURE);
      document.removeEventListener('touchstart', onPress, CAPTURE_PASSIVE);
    };
  }, [box, open]);
}
