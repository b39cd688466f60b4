import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';

import i18n from '../i18n';
import { useServiceFixtures } from '../test/service';
import { isEmptyAbstract } from './isEmptyAbstract';
import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import { AUTH_OVERLAY_ID, removeAuthOverlay } from '../entities/user';
import { DO_NOT_CLOSE, showCommonModal, showRegisteredLoginModal } from './Modal';
import { HoverTooltip } from './HoverTooltip';
import { LoadFailed } from './LoadFailed';
import { Popover } from './Popover';
import { TruncatedLine } from './TruncatedLine';
import { TryButton } from './TryButton';

useServiceFixtures();
// The kit's dialogs are slow to render in jsdom on a busy machine.
const slow = { timeout: 10_000 };

const opened: { destroy: () => Promise<void> }[] = [];
const open = (options: Parameters<typeof showCommonModal>[0]) => act(() => void opened.push(showCommonModal(options)));

afterEach(async () => {
  vi.useRealTimers();
  for (const dialog of opened.splice(0)) await act(() => dialog.destroy());
});

const click = (name: string | RegExp) => fireEvent.click(screen.getByRole('button', { name }));

describe('common dialog', () => {
  it('DO_NOT_CLOSE keeps it open and hands the value to the callback at once', async () => {
    const callback = vi.fn();
    open({ title: 'T', content: 'C', confirmProps: { onClick: () => DO_NOT_CLOSE, callback } });
    await act(async () => click('Confirm'));
    expect(callback).toHaveBeenCalledWith(DO_NOT_CLOSE);
    expect(document.getElementById('common-modal')).not.toBeNull();
    expect(screen.getByText('C')).toBeTruthy();
  });

  it('a promise shows the confirm button loading; the callback gets the value 300 ms after closing began', async () => {
    vi.useFakeTimers();
    let resolve: (v: string) => void = () => undefined;
    const callback = vi.fn();
    const afterClose = vi.fn();
    open({ title: 'T', afterClose, confirmProps: { onClick: () => new Promise((r) => (resolve = r)), callback } });
    await act(async () => click('Confirm'));
    expect(document.querySelector('.confirm-button')?.classList.contains('ant-btn-loading')).toBe(true);
    await act(async () => resolve('done'));
    expect(afterClose).toHaveBeenCalledTimes(1);
    await act(() => vi.advanceTimersByTimeAsync(299));
    expect(callback).not.toHaveBeenCalled();
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(callback).toHaveBeenCalledWith('done');
    expect(document.getElementById('common-modal')).toBeNull();
  });

  it('a second dialog replaces the first; labels, danger colour and hidden buttons', async () => {
    open({ title: 'First', content: 'one' });
    open({ title: 'Second', content: 'two', color: 'danger', cancelProps: { show: false }, confirmProps: { text: 'Delete' } });
    await waitFor(() => expect(screen.queryByText('one')).toBeNull(), slow);
    expect(screen.getByText('two')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Cancel' })).toBeNull();
    expect((screen.getByRole('button', { name: 'Delete' }) as HTMLElement).style.background).toBe('rgb(222, 82, 76)');
  });
});

describe('registered sign-in prompt', () => {
  it('in Chinese the buttons read the texts as written (no space put between two characters)', async () => {
    await act(() => i18n.changeLanguage('zh'));
    try {
      act(() => void opened.push(showRegisteredLoginModal()));
      expect(screen.getByText('登录后继续搜索')).toBeTruthy();
      const labels = [...document.querySelectorAll('.modal-footer button')].map((button) => button.textContent);
      expect(labels).toEqual(['取消', '登录']);
    } finally {
      await act(() => i18n.changeLanguage('en'));
    }
  });

  it('asks to sign in, not closable by the mask; Sign In starts sign-in', async () => {
    vi.useFakeTimers();
    const openWindow = vi.spyOn(window, 'open').mockImplementation(() => null);
    StorageTTL.set(STORAGE_KEYS.LAST_SEARCH, 'graph nets');
    act(() => void opened.push(showRegisteredLoginModal()));
    expect(screen.getByText('Sign in to continue searching')).toBeTruthy();
    expect(screen.getByText(/available for registered personal accounts/)).toBeTruthy();
    fireEvent.click(document.querySelector('.ant-modal-wrap')!);
    expect(screen.getByText('Sign in to continue searching')).toBeTruthy();
    await act(async () => click('Sign In'));
    await act(() => vi.advanceTimersByTimeAsync(400));
    expect(openWindow.mock.calls[0][0]).toContain('/oidc/auth?');
    // The page is covered during the hand-over, and the typed question stays for the sign-in.
    expect(document.getElementById(AUTH_OVERLAY_ID)).not.toBeNull();
    expect(StorageTTL.get(STORAGE_KEYS.LAST_SEARCH)).toBe('graph nets');
    removeAuthOverlay();
    openWindow.mockRestore();
  });
});

describe('texts and lookups', () => {
  it.each([
    ['', true],
    ['a'.repeat(19), true],
    ['a'.repeat(20), false],
    ['... a cut excerpt of an abstract ...', true],
    ['  … wrapped text in ellipses …  ', true],
    ['A full abstract that ends normally...', false],
  ])('isEmptyAbstract(%j) = %s', (text, expected) => {
    expect(isEmptyAbstract(text)).toBe(expected);
  });
});

describe('call-to-action button', () => {
  it('holds the icon, the title and an arrow that adds nothing to its name; a click runs it', () => {
    const onClick = vi.fn();
    render(<TryButton title="Try Deep Search" icon={<span data-testid="icon" />} className="extra" onClick={onClick} />);
    const button = screen.getByRole('button', { name: 'Try Deep Search' });
    expect(button.className).toBe('try-button extra');
    expect(Array.from(button.children).map((child) => child.getAttribute('data-testid') ?? child.className)).toEqual([
      'icon',
      'try-button__title',
      expect.stringContaining('try-button__arrow'),
    ]);
    fireEvent.click(button);
    expect(onClick).toHaveBeenCalledTimes(1);
  });
});

describe('failed load', () => {
  it('names its button by its text alone; Retry runs the retry', () => {
    const onRetry = vi.fn();
    render(<LoadFailed onRetry={onRetry} />);
    expect(screen.getByRole('alert').textContent).toContain(i18n.t('errors.loadFailed'));
    fireEvent.click(screen.getByRole('button', { name: i18n.t('errors.retry') as string }));
    expect(onRetry).toHaveBeenCalledTimes(1);
  });
});

describe('popover and truncated line', () => {
  it.each([
    ['a click elsewhere', true, () => fireEvent.pointerDown(document.body), false],
    ['scrolling', true, () => fireEvent.scroll(window), false],
    ['scrolling with hideOnScroll false', false, () => fireEvent.scroll(window), true],
    ['a click inside its overlay', true, () => fireEvent.pointerDown(screen.getByText('overlay text')), true],
  ])('an open popover and %s', async (_name, hideOnScroll, act_, stays) => {
    const onOpenChange = vi.fn();
    render(
      <Popover content={<span>overlay text</span>} trigger="click" hideOnScroll={hideOnScroll} onOpenChange={onOpenChange}>
        <button type="button">open it</button>
      </Popover>,
    );
    fireEvent.click(screen.getByText('open it'));
    await waitFor(() => expect(screen.getByText('overlay text')).toBeTruthy(), slow);
    onOpenChange.mockClear();
    act_();
    if (stays) expect(onOpenChange).not.toHaveBeenCalledWith(false);
    else expect(onOpenChange).toHaveBeenCalledWith(false);
  });

  // With a menu per row, each popover knows its own overlay, and scrolling inside an overlay is no
  // reason to close it.
  it('a press or a scroll inside the second of two opened popovers leaves it open', async () => {
    const onOpenChange = vi.fn();
    render(
      <>
        <Popover content={<span>first overlay</span>} trigger="click">
          <button type="button">first</button>
        </Popover>
        <Popover content={<div>second overlay</div>} trigger="click" onOpenChange={onOpenChange}>
          <button type="button">second</button>
        </Popover>
      </>,
    );
    fireEvent.click(screen.getByText('first'));
    await waitFor(() => expect(screen.getByText('first overlay')).toBeTruthy(), slow);
    fireEvent.pointerDown(document.body);
    fireEvent.click(screen.getByText('second'));
    await waitFor(() => expect(screen.getByText('second overlay')).toBeTruthy(), slow);
    onOpenChange.mockClear();
    fireEvent.pointerDown(screen.getByText('second overlay'), { pointerType: 'touch' });
    fireEvent.touchStart(screen.getByText('second overlay'));
    fireEvent.scroll(screen.getByText('second overlay'));
    expect(onOpenChange).not.toHaveBeenCalled();
    fireEvent.pointerDown(screen.getByText('first overlay'), { pointerType: 'pen' });
    expect(onOpenChange).toHaveBeenCalledWith(false);
  });

  it('the tooltip opens only once the text is cut', async () => {
    let scroll = 50;
    vi.spyOn(HTMLElement.prototype, 'scrollWidth', 'get').mockImplementation(() => scroll);
    vi.spyOn(HTMLElement.prototype, 'clientWidth', 'get').mockImplementation(() => 100);
    render(<TruncatedLine title="Full session title">Full session title</TruncatedLine>);
    const line = document.querySelector('.truncated-line')!;
    fireEvent.mouseEnter(line);
    await act(() => new Promise((r) => setTimeout(r, 200)));
    expect(document.querySelector('.ant-tooltip')).toBeNull();
    scroll = 300;
    act(() => void window.dispatchEvent(new Event('resize')));
    fireEvent.mouseEnter(line);
    await waitFor(() => expect(document.querySelector('.ant-tooltip')).not.toBeNull(), slow);
    vi.restoreAllMocks();
  });
});

describe('hover tooltip', () => {
  // The control stays the same element from first to last, so a press right after the pointer
  // came over it (a tap, a click) reaches its handler.
  it('mounts the tooltip only at the first hover, shows and hides it with the pointer, and keeps the control', async () => {
    const user = userEvent.setup();
    const pressed = vi.fn();
    render(
      <HoverTooltip title="Details">
        <button type="button" aria-label="Details of the paper" onClick={pressed} />
      </HoverTooltip>,
    );
    const control = screen.getByRole('button', { name: 'Details of the paper' });
    expect(document.querySelector('.ant-tooltip')).toBeNull();
    await user.click(control);
    expect(pressed).toHaveBeenCalledTimes(1);
    expect(screen.getByRole('button', { name: 'Details of the paper' })).toBe(control);
    await waitFor(() => expect(screen.getByRole('tooltip').textContent).toBe('Details'), slow);
    await user.unhover(control);
    await waitFor(() => expect(document.querySelector('.ant-tooltip-hidden')).not.toBeNull(), slow);
    await user.hover(control);
    await waitFor(() => expect(document.querySelector('.ant-tooltip:not(.ant-tooltip-hidden)')).not.toBeNull(), slow);
  });
});
