import { renderHook } from '@testing-library/react';
import { expect, test } from 'vitest';

import { useEffectEvent } from './useEffectEvent';

test('keeps one function for the component and calls the newest one given', () => {
  const { result, rerender } = renderHook(({ factor }) => useEffectEvent((value: number) => value * factor), { initialProps: { factor: 2 } });
  const first = result.current;
  expect(first(5)).toBe(10);
  rerender({ factor: 3 });
  expect(result.current).toBe(first);
  expect(first(5)).toBe(15);
});
