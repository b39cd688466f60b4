import { configureStore } from '@reduxjs/toolkit';
import { act, render } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { Provider } from 'react-redux';
import { afterEach, describe, expect, it, vi } from 'vitest';

import i18n from '../../i18n';
import { rootReducer } from '../../app/store/createAppStore';
import { GlobalEventHandler, referenceAddress } from '../../features/search';
import { markerNumbers } from './referenceMarkers';
import { MarkdownRenderer } from './views/MarkdownRenderer';

const renderMarkdown = (content: unknown, id = 'r1_history') =>
  render(
    <I18nextProvider i18n={i18n}>
      <MarkdownRenderer content={content} id={id} />
    </I18nextProvider>,
  );

const icons = (root: ParentNode) =>
  [...root.querySelectorAll('.referenceIcon')].map(
    (icon) => `${icon.getAttribute('data-reference-id')}:${icon.className}:${icon.textContent}`,
  );

describe('reference markers', () => {
  it.each([
    ['reference form, out-of-range number dropped', 'See <|1,2|> and <|100|> here.', ['1:referenceIcon:1', '2:referenceIcon:2'], 'See 12 and  here.'],
    ['citation form with blanks', 'Claim [citation: 3, 7].', ['3:referenceIcon citationIcon:3', '7:referenceIcon citationIcon:7'], 'Claim 37.'],
    ['empty parts and large numbers dropped', 'A <|5,,07,123|> B', ['5:referenceIcon:5', '7:referenceIcon:7'], 'A 57 B'],
    ['a marker with no kept number disappears', 'A <|100|> [citation: 100] B', [], 'A   B'],
    ['non-numeric lists stay text', 'A <|x,5|> B', [], 'A <|x,5|> B'],
    ['blanks are not part of the reference form', 'Keep <|1, 2|> as text', [], 'Keep <|1, 2|> as text'],
    ['no markers', 'Plain text', [], 'Plain text'],
  ])('%s', (_name, text, expected, visible) => {
    const { container } = renderMarkdown(text);
    expect(icons(container)).toEqual(expected);
    expect(container.textContent).toBe(visible);
  });

  it.each([
    ['1,2,99', [1, 2, 99]],
    ['0, 100 ,7', [0, 7]],
    ['', []],
    ['a,-1,1.5', []],
  ])('keeps the numbers 0..99 of %j', (list, numbers) => {
    expect(markerNumbers(list)).toEqual(numbers);
  });
});

describe('rendering', () => {
  it('renders "No data" for an empty list, and objects as their JSON text', () => {
    expect(renderMarkdown([]).container.textContent).toBe('No data');
    expect(renderMarkdown({ a: 1 }).container.textContent).toBe('{"a":1}');
  });

  it('renders math in place, including a formula error, and sits in the round container', () => {
    const { container } = renderMarkdown('Inline $x^2$ and $\\unknowncommand{y}$ end');
    const root = container.querySelector('.markdown-container')!;
    expect(root.id).toBe('r1_history');
    expect(root.querySelectorAll('.katex').length).toBeGreaterThanOrEqual(1);
    // The unknown command is shown as KaTeX's error text; the rest of the line still renders.
    expect(root.querySelector('.katex')?.parentElement?.textContent).toContain('\\unknowncommand');
    expect(root.textContent).toContain('end');
  });
});

describe('hostile HTML in answers', () => {
  const hostile = [
    '<script>window.__pwned = 1</script>',
    '<img src="x" onerror="window.__pwned = 1">',
    '<a href="javascript:window.__pwned=1">js</a>',
    '<a href="data:text/html,<script>1</script>">data</a>',
    '<a href="vbscript:msgbox(1)">vb</a>',
    '<base href="https://evil.example/">',
    '<meta http-equiv="refresh" content="0;url=https://evil.example/">',
    '<form action="https://evil.example/"><button formaction="https://evil.example/">go</button></form>',
    '<svg><animate attributeName="href" to="javascript:alert(1)"/></svg>',
    '<style>body { display: none }</style>',
    '<p style="position:fixed">styled</p>',
    '<iframe src="https://evil.example/"></iframe>',
    '<div id="root">taken</div>',
  ];

  it('nothing runs, loads or retargets the page', () => {
    const { container } = renderMarkdown(`Answer\n\n${hostile.join('\n\n')}\n`);
    const root = container.querySelector('.markdown-container')!;
    expect((window as { __pwned?: number }).__pwned).toBeUndefined();
    for (const tag of ['script', 'base', 'meta', 'form', 'button', 'svg', 'animate', 'style', 'iframe']) {
      expect(root.querySelector(tag)).toBeNull();
    }
    for (const element of root.querySelectorAll('*')) {
      for (const attr of element.getAttributeNames()) {
        expect(attr.startsWith('on') || attr === 'style' || attr === 'formaction').toBe(false);
      }
      for (const attr of ['href', 'src']) {
        const value = element.getAttribute(attr);
        if (value !== null) expect(value).toMatch(/^(https?:|mailto:|#|\/[^/])/);
      }
    }
    expect(document.getElementById('root')).toBeNull();
    expect(root.querySelector('#user-content-root')?.textContent).toBe('taken');
  });

  it('keeps card data attributes, reference icons and task boxes', () => {
    const { container } = renderMarkdown(
      '<div class="card"><span data-action="cardTitleClick" data-metadata="{&quot;id&quot;:1}">Card</span></div>\n\n' +
        '- [x] done\n- [ ] open\n\nText <|4|> and [link](https://example.org/p)',
    );
    const card = container.querySelector('[data-action="cardTitleClick"]');
    expect(card?.getAttribute('data-metadata')).toBe('{"id":1}');
    const boxes = [...container.querySelectorAll('input')];
    expect(boxes.map((box) => [box.type, box.disabled, box.checked])).toEqual([
      ['checkbox', true, true],
      ['checkbox', true, false],
    ]);
    expect(icons(container)).toEqual(['4:referenceIcon:4']);
    const link = container.querySelector('a[href="https://example.org/p"]');
    expect(link?.getAttribute('target')).toBe('_blank');
    expect(link?.getAttribute('rel')).toBe('noopener noreferrer');
  });

  it('stops card title clicks before other handlers', () => {
    const { container } = renderMarkdown('<span data-action="cardTitleClick" data-metadata="not json">Card</span>');
    const later = vi.fn();
    document.addEventListener('click', later);
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    container.querySelector<HTMLElement>('[data-action="cardTitleClick"]')!.click();
    expect(later).not.toHaveBeenCalled();
    expect(error).toHaveBeenCalledWith('Failed to parse metadata:', expect.anything());
    document.removeEventListener('click', later);
    error.mockRestore();
  });
});

describe('reference clicks', () => {
  const SESSION = '4f1c2d3e-5a6b-4c7d-8e9f-0a1b2c3d4e5f';
  const kbRound = {
    id: 'round_1_abc_history',
    isActive: true,
    createdAt: '',
    rootNode: {
      runId: 'root',
      depth: 0,
      siblings: [],
      start: { event: 'onAgentStart', name: 'mx_agent', metadata: { search_kb: true } },
      children: [
        {
          runId: 't1',
          depth: 1,
          siblings: [],
          children: [],
          end: {
            event: 'onToolEnd',
            name: 'search',
            data: {
              content: JSON.stringify({
                search_kb: [
                  { id: 0, chunk_id: 'c/0', document_detail: { id: 'd0' } },
                  { id: 1, chunk_id: 'chunk one', document_detail: { id: 'd1', source_path: '/p.pdf' } },
                  { id: 2, url: 'https://example.org/two' },
                  { id: 3, url: 'javascript:alert(1)' },
                ],
              }),
            },
          },
        },
      ],
    },
  };
  const webRound = {
    ...kbRound,
    id: 'round_2_def_stream',
    rootNode: {
      ...kbRound.rootNode,
      start: { event: 'onAgentStart', name: 'mx_agent', metadata: { search_web: true } },
      children: [
        {
          runId: 'r',
          depth: 1,
          siblings: [],
          children: [],
          end: { event: 'onToolEnd', name: 'reranker', data: { content: [{ id: 0, url: 'https://example.org/web' }] } },
        },
      ],
    },
  };

  function mount() {
    const initial = rootReducer(undefined, { type: 'test/init' });
    const store = configureStore({
      reducer: rootReducer,
      preloadedState: {
        ...initial,
        route: { location: { pathname: `/app/chat/${SESSION}` } },
        session: { ...initial.session, chat_session_id: SESSION },
        libraryChat: { ...initial.libraryChat, chatSessions: { [SESSION]: { sessionId: SESSION, rounds: [kbRound, webRound] } } },
      } as never,
      middleware: (getDefault) => getDefault({ serializableCheck: false }),
    });
    return render(
      <Provider store={store}>
        <GlobalEventHandler />
        <div id={kbRound.id}>
          {[1, 2, 3, 4, 9].map((n) => (
            <span key={n} className="referenceIcon" data-reference-id={n} data-testid={`kb-${n}`}>
              {n}
            </span>
          ))}
          <span data-testid="kb-plain">plain</span>
        </div>
        <div id={webRound.id}>
          <span className="referenceIcon citationIcon" data-reference-id="1" data-testid="web-1">
            1
          </span>
        </div>
        <span className="referenceIcon" data-reference-id="1" data-testid="outside">
          1
        </span>
      </Provider>,
    );
  }

  afterEach(() => vi.useRealTimers());

  it.each([
    ['kb-1', '/app/library/chunks/c%2F0'],
    ['kb-2', '/app/library/chunks/chunk%20one'],
    ['kb-3', 'https://example.org/two'],
    ['kb-4', null],
    ['kb-9', null],
    ['kb-plain', null],
    ['web-1', 'https://example.org/web'],
    ['outside', null],
  ])('a click on %s opens %s', (testId, address) => {
    vi.useFakeTimers();
    const open = vi.spyOn(window, 'open').mockImplementation(() => null);
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const view = mount();
    act(() => view.getByTestId(testId).click());
    act(() => vi.advanceTimersByTime(300));
    if (address) expect(open.mock.calls.map((call) => call.slice(0, 2))).toEqual([[address, '_blank']]);
    else expect(open).not.toHaveBeenCalled();
    open.mockRestore();
    warn.mockRestore();
  });

  it('opens only the last of clicks within 300 ms', () => {
    vi.useFakeTimers();
    const open = vi.spyOn(window, 'open').mockImplementation(() => null);
    const view = mount();
    act(() => view.getByTestId('kb-1').click());
    act(() => vi.advanceTimersByTime(200));
    act(() => view.getByTestId('kb-2').click());
    act(() => vi.advanceTimersByTime(299));
    expect(open).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(1));
    expect(open.mock.calls.map((call) => call[0])).toEqual(['/app/library/chunks/chunk%20one']);
    open.mockRestore();
  });

  it('gives no address to a reference without chunk or http(s) address', () => {
    expect(referenceAddress({ id: 1, url: 'data:text/html,x' })).toBeNull();
    expect(referenceAddress({ id: 1, chunk_id: '' })).toBeNull();
  });
});
