import { act, render, screen } from '@testing-library/react';
import { renderToString } from 'react-dom/server';
import { hydrateRoot } from 'react-dom/client';
import { afterEach, describe, expect, it } from 'vitest';

import { isNarrowWidth, useNarrow } from './narrow';

function Width() {
  return <span>{useNarrow() ? 'narrow' : 'wide'}</span>;
}

const resizeTo = (width: number) =>
  act(() => {
    window.innerWidth = width;
    window.dispatchEvent(new Event('resize'));
  });

afterEach(() => resizeTo(1024));

describe('the narrow window', () => {
  it.each([
    [768, true],
    [769, false],
    [300, true],
  ])('inner width %i narrow: %s', (width, narrow) => expect(isNarrowWidth(width)).toBe(narrow));

  it('follows the window as it is resized', async () => {
    await resizeTo(500);
    render(<Width />);
    expect(screen.getByText('narrow')).toBeTruthy();
    await resizeTo(1200);
    expect(screen.getByText('wide')).toBeTruthy();
    await resizeTo(700);
    expect(screen.getByText('narrow')).toBeTruthy();
  });

  it('renders wide ahead of time and takes the window width once hydrated', async () => {
    const host = document.createElement('div');
    host.innerHTML = renderToString(<Width />);
    expect(host.textContent).toBe('wide');
    document.body.append(host);
    await resizeTo(500);
    await act(async () => {
      hydrateRoot(host, <Width />);
    });
    expect(host.textContent).toBe('narrow');
  });
});
