// Input guards of the message boxes.

// Control characters other than tab, line feed and carriage return.
const CONTROL_CHARACTERS = /[\u0000-\u0008\u000B\u000C\u000E-\u001F\u007F-\u009F]/;

export const containsZeroWidthCharacters = (text: string): boolean => CONTROL_CHARACTERS.test(text);

export function preventZeroWidthCharacters(event: { data?: string | null; preventDefault: () => void }): boolean {
  if (event.data && containsZeroWidthCharacters(event.data)) {
    event.preventDefault();
    return true;
  }
  return false;
}

interface KeyLike {
  key?: string;
  keyCode?: number;
  shiftKey?: boolean;
  nativeEvent?: { isComposing?: boolean; keyCode?: number };
  isComposing?: boolean;
  preventDefault?: () => void;
  stopPropagation?: () => void;
}

export function isImeComposing(event: KeyLike, composing = false): boolean {
  if (composing) return true;
  const native = event.nativeEvent ?? event;
  return !!native.isComposing || native.keyCode === 229 || event.keyCode === 229;
}

export interface EnterOptions {
  isComposing?: boolean;
  allowShiftEnter?: boolean;
  preventDefault?: boolean;
  stopPropagation?: boolean;
}

/** Answers true for every Enter; cancels it unless an input method composes or Shift-Enter is allowed. */
export function preventTaskStartOnEnter(event: KeyLike, options: EnterOptions = {}): boolean {
  const { isComposing = false, allowShiftEnter = true, preventDefault = false, stopPropagation = false } = options;
  if (event.key !== 'Enter') return false;
  if (isImeComposing(event, isComposing) || (event.shiftKey && allowShiftEnter)) return true;
  if (preventDefault) event.preventDefault?.();
  if (stopPropagation) event.stopPropagation?.();
  return true;
}
