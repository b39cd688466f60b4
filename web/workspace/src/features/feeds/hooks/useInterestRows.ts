// The rows of the interests editor and their saving: typing saves at most once per 100 ms (the
// last text wins), a deletion saves at once.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';

import { throttle } from '../../../utils/throttle';

export const limitInterests = 5;
export const INTEREST_SAVE_INTERVAL = 100;

export interface InterestRow {
  id: number;
  text: string;
  confirmed: boolean;
}

const filledTexts = (rows: InterestRow[]) => rows.map((row) => row.text.trim()).filter(Boolean);

export function useInterestRows(stored: string[], save: (interests: string[]) => void) {
  const [rows, setRows] = useState<InterestRow[]>([{ id: 1, text: '', confirmed: false }]);
  const nextId = useRef(2);
  const [focusId, setFocusId] = useState<number | null>(null);
  const saveRef = useRef(save);
  saveRef.current = save;

  const throttledSave = useMemo(
    () =>
      throttle(
        (texts: string[]) => {
          if (texts.length > 0) saveRef.current(texts);
        },
        INTEREST_SAVE_INTERVAL,
        { leading: false, trailing: true },
      ),
    [],
  );
  useEffect(() => () => throttledSave.cancel(), [throttledSave]);

  useEffect(() => {
    if (!stored || stored.length === 0) return;
    const loaded = stored.map((text, index) => ({ id: index + 1, text, confirmed: true }));
    nextId.current = loaded.length + 1;
    if (filledTexts(loaded).length < limitInterests) {
      loaded.push({ id: nextId.current, text: '', confirmed: false });
      nextId.current += 1;
    }
    setRows(loaded);
  }, [stored]);

  const filledCount = filledTexts(rows).length;

  const emptyRow = (): InterestRow => {
    const row = { id: nextId.current, text: '', confirmed: false };
    nextId.current += 1;
    setFocusId(row.id);
    return row;
  };

  const change = useCallback(
    (id: number, text: string, composing: boolean) => {
      setRows((current) => {
        const next = current.map((row) => (row.id === id ? { ...row, text } : row));
        if (!composing) throttledSave(filledTexts(next));
        return next;
      });
    },
    [throttledSave],
  );

  /** After an input-method composition ends the composed text is saved. */
  const compositionEnd = useCallback(() => {
    setRows((current) => {
      throttledSave(filledTexts(current));
      return current;
    });
  }, [throttledSave]);

  const confirm = (id: number) => {
    const row = rows.find((candidate) => candidate.id === id);
    if (!row || row.confirmed || !row.text.trim()) return;
    let next = rows.map((candidate) => (candidate.id === id ? { ...candidate, confirmed: true } : candidate));
    if (next.length < limitInterests && filledTexts(next).length < limitInterests) {
      next = [...next, emptyRow()];
    }
    setRows(next);
    throttledSave(filledTexts(next));
  };

  const remove = (id: number) => {
    const next =
      rows.length === 1 ? [{ ...rows[0], text: '', confirmed: false }] : rows.filter((row) => row.id !== id);
    setRows(next);
    throttledSave.cancel();
    saveRef.current(filledTexts(next));
  };

  const edit = (id: number) => {
    setRows((current) => current.map((row) => (row.id === id ? { ...row, confirmed: false } : row)));
    setFocusId(id);
  };

  const lastFilled = rows.length > 0 && rows[rows.length - 1].text.trim() !== '';
  const canAdd = lastFilled && filledCount < limitInterests;

  const add = () => {
    if (!canAdd) return;
    const next = [...rows, emptyRow()];
    setRows(next);
    throttledSave(filledTexts(next));
  };

  return { rows, filledCount, canAdd, focusId, change, compositionEnd, confirm, remove, edit, add, interests: filledTexts(rows) };
}
