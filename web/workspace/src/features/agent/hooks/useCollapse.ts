// A list that shows its first few titles until it is expanded.
import { useCallback, useMemo, useState } from 'react';

export function useCollapse<T>(titles: readonly T[] | null | undefined, { maxVisibleLines = 3 } = {}) {
  const [isExpanded, setExpanded] = useState(false);
  const list = useMemo(() => titles ?? [], [titles]);
  const shouldShowCollapseButton = list.length > maxVisibleLines;
  const displayTitles = useMemo(
    () => (isExpanded || !shouldShowCollapseButton ? list : list.slice(0, maxVisibleLines)),
    [isExpanded, list, maxVisibleLines, shouldShowCollapseButton],
  );
  const toggleExpanded = useCallback(() => setExpanded((open) => !open), []);
  return {
    isEmpty: list.length === 0,
    displayTitles,
    shouldShowCollapseButton,
    isExpanded,
    toggleExpanded,
    remainingCount: Math.max(0, list.length - maxVisibleLines),
  };
}
