import { fireEvent, screen, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';

import { renderPage } from '../../../test/renderPage';
import { SearchFilter } from './SearchFilter';

const open = () => fireEvent.click(screen.getByRole('button', { name: 'Filter' }));
const section = (name: string) => screen.getByText(name, { selector: 'legend' }).closest('fieldset') as HTMLElement;

describe('SearchFilter', () => {
  it('starts with everything selected and hands the chosen lists with the offered ones', () => {
    const apply = vi.fn();
    renderPage(
      <SearchFilter criteria={['topic', 'recent']} years={[2021, 2022]} onApplyFilter={apply} filterCounts={{ perfect: 3, partial: 1, criteria: 4, yearCounts: { '2021': 2 } }}>
        <button type="button">Filter</button>
      </SearchFilter>,
    );
    open();
    fireEvent.click(within(section('Year')).getByRole('checkbox', { name: /2022/ }));
    fireEvent.click(within(section('Relevance')).getByRole('checkbox', { name: 'Select All' }));
    fireEvent.click(within(section('Relevance')).getByRole('checkbox', { name: /Perfect/ }));
    expect(within(section('Relevance')).getByText('3')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Apply' }));
    expect(apply).toHaveBeenCalledWith({
      relevance: ['Perfect'],
      criteria: ['topic', 'recent'],
      years: ['2021'],
      options: { relevance: ['Perfect', 'Partial'], criteria: ['topic', 'recent'], years: ['2021', '2022'] },
    });
  });

  it('offers the default year when none are given', () => {
    renderPage(
      <SearchFilter>
        <button type="button">Filter</button>
      </SearchFilter>,
    );
    open();
    expect(within(section('Year')).getByRole('checkbox', { name: '2025' })).toBeTruthy();
  });
});
