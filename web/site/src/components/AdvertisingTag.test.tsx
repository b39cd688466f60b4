import { render } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';

import { AdvertisingTag, advertisingSetup } from './AdvertisingTag';

vi.mock('next/script', () => ({
  default: (props: { id: string; src?: string; strategy: string }) => (
    <i data-id={props.id} data-src={props.src ?? ''} data-strategy={props.strategy} />
  ),
}));

describe('the advertising tag', () => {
  it.each([[undefined], [''], ['   ']])('is left out for the id %j', (id) => {
    expect(render(<AdvertisingTag id={id} />).container.innerHTML).toBe('');
  });

  it('loads after the page became interactive with the id in its address', () => {
    const { container } = render(<AdvertisingTag id=" AW-12345678901 " />);
    const tags = [...container.querySelectorAll('i')].map((el) => [el.dataset.id, el.dataset.src, el.dataset.strategy]);
    expect(tags).toEqual([
      ['gtag-src', 'https://www.googletagmanager.com/gtag/js?id=AW-12345678901', 'afterInteractive'],
      ['gtag-setup', '', 'afterInteractive'],
    ]);
  });

  it('the set-up queues "js" and "config" with the id', () => {
    const holder = window as unknown as { dataLayer?: unknown[] };
    new Function(advertisingSetup('AW-1</script>'))();
    expect(holder.dataLayer?.map((entry) => Array.from(entry as ArrayLike<unknown>)[0])).toEqual(['js', 'config']);
    expect(Array.from(holder.dataLayer?.[1] as ArrayLike<unknown>)[1]).toBe('AW-1</script>');
    expect(advertisingSetup('AW-1</script>')).not.toContain('</script>');
  });
});
