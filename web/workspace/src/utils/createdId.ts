// The id a create answered with. A create whose answer carries no usable id made nothing the
// program can open: its caller treats it as a failed create instead of going to "/…/undefined".

/** The id as text: a non-empty string, or a finite number; null for anything else. */
export function createdId(value: unknown): string | null {
  if (typeof value === 'string') return value.trim() === '' ? null : value;
  if (typeof value === 'number' && Number.isFinite(value)) return String(value);
  return null;
}
