// Deep search or quick search: the stored choice, with a bar under the selected item.
import './search.css';
import { RadarChartOutlined, ThunderboltOutlined } from '@ant-design/icons';
import { Tooltip } from 'antd';
import { memo, useCallback, useLayoutEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import { getRestorableSearchCategory } from '../../../utils/enums';
import { chatSelectors, TaskStatus, type ChatReads } from '../../../entities/chat';
import { quickSearchActions, type WithQuickSearch } from '../../../entities/quickSearch';
import { useNarrow } from '@tessarka/common/narrow';

export interface SearchCategoryRadioProps {
  onChange?: (value: string) => void;
  size?: 'small' | 'medium' | 'large';
  theme?: 'default' | 'light';
  className?: string;
  isScholarSearch?: boolean;
}

const storedChoice = () => getRestorableSearchCategory(StorageTTL.get(STORAGE_KEYS.SEARCH_CATEGORY)) ?? 'search';

export function TempSearchCategoryRadio({
  onChange,
  size = 'medium',
  theme = 'default',
  className,
  isScholarSearch = false,
}: SearchCategoryRadioProps) {
  const { t, i18n } = useTranslation();
  const dispatch = useAppDispatch();
  const narrow = useNarrow();
  const sliceCategory = useAppSelector((state: WithQuickSearch) => state.quickSearch.searchCategory);
  const running = useAppSelector((state: ChatReads) => chatSelectors.getTaskStatus(state) === TaskStatus.IN_PROGRESS);
  const [value, setValue] = useState(storedChoice);
  const groupRef = useRef<HTMLDivElement>(null);
  const [bar, setBar] = useState<{ left: number; width: number } | null>(null);

  useLayoutEffect(() => setValue(storedChoice()), [sliceCategory]);

  const label = (kind: 'quick' | 'deep') => {
    if (isScholarSearch && !narrow) return t(kind === 'quick' ? 'price.features.quickSearch' : 'price.features.deepSearch');
    if (size === 'large') return t(kind === 'quick' ? 'common.quickMode' : 'common.deepMode');
    return t(kind === 'quick' ? 'common.quick' : 'common.deep');
  };

  const place = useCallback(() => {
    const group = groupRef.current;
    const item = group?.querySelector<HTMLElement>('[aria-checked="true"]');
    if (!group || !item) return;
    const style = window.getComputedStyle(item);
    const marginLeft = parseFloat(style.marginLeft) || 0;
    const marginRight = parseFloat(style.marginRight) || 0;
    const itemBox = item.getBoundingClientRect();
    const groupBox = group.getBoundingClientRect();
    setBar({
      left: itemBox.left - groupBox.left + group.scrollLeft - marginLeft,
      width: itemBox.width + marginLeft + marginRight,
    });
  }, []);

  useLayoutEffect(() => {
    place();
  }, [place, value, size, theme, i18n.language, narrow]);

  useLayoutEffect(() => {
    window.addEventListener('resize', place);
    const observer = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(place);
    if (groupRef.current) observer?.observe(groupRef.current);
    return () => {
      window.removeEventListener('resize', place);
      observer?.disconnect();
    };
  }, [place]);

  const choose = (next: string) => {
    if (running || next === value) return;
    dispatch(quickSearchActions.setSearchCategory(next));
    setValue(next);
    onChange?.(next);
  };

  const options = [
    { value: 'quick_search', kind: 'quick' as const, Icon: ThunderboltOutlined },
    { value: 'search', kind: 'deep' as const, Icon: RadarChartOutlined },
  ];

  return (
    <div
      ref={groupRef}
      role="radiogroup"
      aria-disabled={running}
      className={['tsr-category-radio', `is-${size}`, `theme-${theme}`, running ? 'is-disabled' : '', className ?? ''].join(' ')}
    >
      {options.map(({ value: option, kind, Icon }) => {
        const text = label(kind);
        const selected = option === value;
        const showLabel = size !== 'small' && (!isScholarSearch || selected);
        return (
          <Tooltip key={option} title={text}>
            <button
              type="button"
              role="radio"
              aria-checked={selected}
              aria-label={text}
              disabled={running}
              className={['tsr-category-item', selected ? 'is-selected' : ''].join(' ')}
              onClick={() => choose(option)}
            >
              <Icon />
              {showLabel && <span className="tsr-category-label">{text}</span>}
            </button>
          </Tooltip>
        );
      })}
      {bar && <span className="tsr-category-bar" style={{ left: bar.left, width: bar.width }} />}
    </div>
  );
}

export const SearchCategoryRadio = memo(TempSearchCategoryRadio);
