// The result filter popover: relevance, criteria and year, each with "Select All" and counts.
import { Badge, Button, Checkbox, Popover } from 'antd';
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';

import type { SearchFilters } from '../../../entities/chat';
import { useEffectEvent } from '../../../lib/useEffectEvent';
import { levelText } from '../../../entities/chat';

export const DEFAULT_YEAR_OPTIONS = ['2025'];
export const DEFAULT_RELEVANCE_OPTIONS = ['Perfect', 'Partial'];

export interface FilterCounts {
  perfect?: number;
  partial?: number;
  criteria?: number;
  yearCounts?: Record<string, number>;
}

export interface FilterSelection {
  relevance: string[];
  criteria: string[];
  years: string[];
  options: { relevance: string[]; criteria: string[]; years: string[] };
}

export interface SearchFilterProps {
  children: ReactNode;
  criteria?: string[];
  years?: (string | number)[];
  initialState?: SearchFilters;
  onApplyFilter?: (selection: FilterSelection) => void;
  onOpenChange?: (open: boolean) => void;
  filterCounts?: FilterCounts;
}

/** The offered years as texts, or the default when none are given. */
export const offeredYears = (years: (string | number)[] | undefined): string[] =>
  years && years.length > 0 ? years.map(String) : DEFAULT_YEAR_OPTIONS;

const listOr = (value: unknown, fallback: string[]): string[] => (Array.isArray(value) ? value.map(String) : fallback);

function Section({
  label,
  options,
  selected,
  onChange,
  columns,
  countOf,
  labelOf,
}: {
  label: string;
  options: string[];
  selected: string[];
  onChange: (next: string[]) => void;
  columns: number;
  countOf?: (option: string) => number | undefined;
  /** The shown text of an option (the option itself when not given). */
  labelOf?: (option: string) => string;
}) {
  const { t } = useTranslation();
  const all = options.length > 0 && options.every((o) => selected.includes(o));
  return (
    <fieldset className="tsr-filter-section">
      <legend>{label}</legend>
      <Checkbox
        checked={all}
        indeterminate={!all && selected.length > 0}
        onChange={() => onChange(all ? [] : [...options])}
      >
        {t('search.searchInputTool.selectAll')}
      </Checkbox>
      <div className="tsr-filter-options" style={{ gridTemplateColumns: `repeat(${columns}, minmax(0, 1fr))` }}>
        {options.map((option) => {
          const count = countOf?.(option);
          return (
            <Checkbox
              key={option}
              checked={selected.includes(option)}
              onChange={() => onChange(selected.includes(option) ? selected.filter((o) => o !== option) : [...selected, option])}
            >
              {labelOf ? labelOf(option) : option}
              {count !== undefined && <Badge count={count} overflowCount={9999} showZero size="small" />}
            </Checkbox>
          );
        })}
      </div>
    </fieldset>
  );
}

export function SearchFilter({ children, criteria = [], years, initialState, onApplyFilter, onOpenChange, filterCounts }: SearchFilterProps) {
  const { t } = useTranslation();
  const yearOptions = offeredYears(years);
  const yearKey = yearOptions.join('\u0000');
  const criteriaKey = criteria.join('\u0000');
  const [open, setOpen] = useState(false);
  const [relevance, setRelevance] = useState<string[]>(() => listOr(initialState?.relevance, DEFAULT_RELEVANCE_OPTIONS));
  const [chosenCriteria, setChosenCriteria] = useState<string[]>(() => listOr(initialState?.criteria, criteria));
  const [chosenYears, setChosenYears] = useState<string[]>(() => listOr(initialState?.years, yearOptions));

  // New offered lists select everything again.
  useEffect(() => {
    setChosenYears(yearKey.split('\u0000'));
  }, [yearKey]);
  useEffect(() => {
    if (criteriaKey) setChosenCriteria(criteriaKey.split('\u0000'));
  }, [criteriaKey]);
  // Filters changed outside the popover (cleared from the results, say): it shows them as they are.
  const appliedKey = JSON.stringify([initialState?.relevance, initialState?.criteria, initialState?.years]);
  const showApplied = useEffectEvent(() => {
    setRelevance(listOr(initialState?.relevance, DEFAULT_RELEVANCE_OPTIONS));
    setChosenCriteria(listOr(initialState?.criteria, criteria));
    setChosenYears(listOr(initialState?.years, yearOptions));
  });
  const lastApplied = useRef(appliedKey);
  useEffect(() => {
    if (appliedKey === lastApplied.current) return;
    lastApplied.current = appliedKey;
    showApplied();
  }, [appliedKey, showApplied]);

  const changeOpen = (next: boolean) => {
    setOpen(next);
    onOpenChange?.(next);
  };

  const apply = () => {
    onApplyFilter?.({
      relevance,
      criteria: chosenCriteria,
      years: chosenYears,
      options: { relevance: DEFAULT_RELEVANCE_OPTIONS, criteria, years: yearOptions },
    });
    changeOpen(false);
  };

  const levelCount = (option: string) =>
    filterCounts ? (option === 'Perfect' ? filterCounts.perfect : filterCounts.partial) ?? 0 : undefined;

  const content = (
    <div className="tsr-filter">
      <Section
        label={t('search.searchInputTool.relevance')}
        options={DEFAULT_RELEVANCE_OPTIONS}
        selected={relevance}
        onChange={setRelevance}
        columns={2}
        countOf={levelCount}
        labelOf={(option) => levelText(t, option)}
      />
      <Section
        label={t('search.searchInputTool.criteria')}
        options={criteria}
        selected={chosenCriteria}
        onChange={setChosenCriteria}
        columns={1}
        countOf={filterCounts ? () => filterCounts.criteria ?? 0 : undefined}
      />
      <Section
        label={t('search.searchInputTool.years')}
        options={yearOptions}
        selected={chosenYears}
        onChange={setChosenYears}
        columns={3}
        countOf={filterCounts ? (year) => filterCounts.yearCounts?.[year] ?? 0 : undefined}
      />
      <Button type="primary" block onClick={apply}>
        {t('search.searchInputTool.apply')}
      </Button>
    </div>
  );

  return (
    <Popover trigger="click" placement="bottomRight" open={open} onOpenChange={changeOpen} content={content}>
      {children}
    </Popover>
  );
}
