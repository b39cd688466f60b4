// While `open`, a mouse press anywhere outside the element of `box` calls `close` (menus and pickers
// that fold away when the user clicks elsewhere).
import { useEffect, useRef, type RefObject } from 'react';

export function useCloseOnOutsidePress(box: RefObject<HTMLElement>, open: boolean, close: () => void): void {
  const closeRef = useRef(close);
  closeRef.current = close;
  useEffect(() => {
    if (!open) return;
    const onPress = (event: MouseEvent) => {
      if (box.current && !box.current.contains(event.target as Node)) closeRef.current();
    };
    document.addEventListener('mousedown', onPress);
    return () => document.removeEventListener('mousedown', onPress);
  }, [box, open]);
}
