import { afterEach, describe, expect, it, vi } from 'vitest';

import { extractJsonFromMarkdown, findLastIndexByMetaName, replaceMd, safeJsonParse } from './json';
import { formatBigNumber, formatFileSize } from './format';
import { getFileNameFromUrl } from './file';
import { containsZeroWidthCharacters, preventTaskStartOnEnter } from './input';
import { throttle } from './throttle';

afterEach(() => vi.useRealTimers());

const mark = (n: string) => `<span style="color: #0079FF; cursor: pointer;">[${n}]</span>`;

describe('answer text', () => {
  it.each([
    ['prose then a json fence', 'Here it is:\n```json\n{"a": 1}\n```\nthanks', { a: 1 }],
    ['a plain fence', '```\n[1, 2]\n```', [1, 2]],
    ['plain JSON text', '{"b": true}', { b: true }],
    ['a fence without closing line break', '```json{"c":3}```', { c: 3 }],
    ['not json', 'not json', null],
    ['not a text', 42, null],
  ])('extractJsonFromMarkdown: %s', (_name, text, expected) => {
    expect(extractJsonFromMarkdown(text)).toEqual(expected);
  });

  it.each([
    ['see (1) and [ 23 ]', `see ${mark('1')} and ${mark('23')}`],
    ['(a) stays', '(a) stays'],
    ['full width （１２） and &#40;4&#41; and &lpar;5&rpar;', `full width ${mark('１２')} and ${mark('4')} and ${mark('5')}`],
  ])('replaceMd(%j)', (input, output) => {
    expect(replaceMd(input)).toBe(output);
  });

  it('safeJsonParse and the meta-name search', () => {
    expect(safeJsonParse('{')).toBeNull();
    const events = [
      { data: { metadata: { name: 'a' } } },
      { data: { metadata: [{ name: 'b' }] } },
      { data: { metadata: { name: 'a' } } },
      { data: null },
    ];
    expect(findLastIndexByMetaName(events, 'a')).toBe(2);
    expect(findLastIndexByMetaName(events, 'b')).toBe(1);
    expect(findLastIndexByMetaName(events, 'z')).toBe(-1);
  });
});

describe('formatting', () => {
  it.each([
    [0, {}, '0 Bytes'],
    [1023, {}, '1023 Bytes'],
    [1536, {}, '1.5 KB'],
    [1048576, {}, '1 MB'],
    [-5, { avoidNegative: true }, '0 Bytes'],
    [5 * 1024 ** 4 + 1, {}, '5 TB'],
  ])('formatFileSize(%d)', (bytes, options, text) => {
    expect(formatFileSize(bytes, options)).toBe(text);
  });

  it.each([
    [999, {}, '999'],
    [1000, {}, '1.0K'],
    [1234, {}, '1.2K'],
    [2500000, {}, '2.5M'],
    [-3, { aviodNegative: true }, '0'],
    [1234, { digit: 2 }, '1.23K'],
  ])('formatBigNumber(%d)', (value, options, text) => {
    expect(formatBigNumber(value, options)).toBe(text);
  });

  it('file names from addresses', () => {
    expect(getFileNameFromUrl('https://x.example/a/My%20Paper.pdf?sig=1')).toBe('My Paper.pdf');
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    expect(getFileNameFromUrl('https://x.example/%E0%A4%A')).toBeNull();
  });
});

describe('input guards', () => {
  it.each([
    ['tab, line feed and carriage return', 'a\tb\nc\r', false],
    ['NUL', 'a\u0000', true],
    ['DEL', '\u007f', true],
    ['C1 control', '\u0085', true],
    ['plain', '图神经网络', false],
  ])('containsZeroWidthCharacters: %s', (_name, text, expected) => {
    expect(containsZeroWidthCharacters(text)).toBe(expected);
  });

  it.each([
    ['not Enter', { key: 'a' }, {}, false, false],
    ['Shift-Enter with the defaults', { key: 'Enter', shiftKey: true }, { preventDefault: true }, true, false],
    ['composing', { key: 'Enter', keyCode: 229 }, { preventDefault: true }, true, false],
    ['Enter, asked to cancel', { key: 'Enter' }, { preventDefault: true }, true, true],
    ['Enter, not asked', { key: 'Enter' }, {}, true, false],
    ['Shift-Enter not allowed', { key: 'Enter', shiftKey: true }, { allowShiftEnter: false, preventDefault: true }, true, true],
  ])('preventTaskStartOnEnter: %s', (_name, event, options, answer, cancelled) => {
    const preventDefault = vi.fn();
    expect(preventTaskStartOnEnter({ ...event, preventDefault }, options)).toBe(answer);
    expect(preventDefault.mock.calls.length > 0).toBe(cancelled);
  });
});

describe('throttle', () => {
  it.each([
    ['leading and trailing', {}, [1, 4]],
    ['trailing off', { trailing: false }, [1]],
    ['leading off', { leading: false }, [4]],
  ])('%s: calls at 0, 10, 20, 30 ms in a 100 ms window', (_name, options, invoked) => {
    vi.useFakeTimers();
    const calls: number[] = [];
    const wrapped = throttle((n: number) => calls.push(n), 100, options);
    [1, 2, 3, 4].forEach((n) => {
      wrapped(n);
      vi.advanceTimersByTime(10);
    });
    vi.advanceTimersByTime(200);
    expect(calls).toEqual(invoked);
  });

  it('cancel drops the scheduled call; flush runs it now', () => {
    vi.useFakeTimers();
    const calls: number[] = [];
    const wrapped = throttle((n: number) => calls.push(n), 100);
    wrapped(1);
    wrapped(2);
    wrapped.cancel();
    vi.advanceTimersByTime(200);
    wrapped(3);
    wrapped(4);
    wrapped.flush();
    expect(calls).toEqual([1, 3, 4]);
  });
});
