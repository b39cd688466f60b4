import { describe, expect, it } from 'vitest';

import { paperErrorMessage, paperRequestFromQuery } from './paperParams';

describe('the paper chosen by the query', () => {
  it.each([
    ['vyd=12', { verify_id: 12, source: 'feed' }],
    ['pid=7', { paper_id: 7, source: 'feed' }],
    ['vyd=3&pid=7', { verify_id: 3, source: 'feed' }],
    ['pid=7&vyd=3', { verify_id: 3, source: 'feed' }],
    ['rnd=run-1&rtd=root-2&etd=42', { event_id: 42, root_id: 'root-2', run_id: 'run-1', source: 'deep_search' }],
    ['rnd=run-1&rtd=root-2', { event_id: null, root_id: 'root-2', run_id: 'run-1', source: 'deep_search' }],
    ['rnd=run-1&rstd=q-9', { result_id: 'q-9', source: 'quick_search' }],
    ['rstd=q-9', { result_id: 'q-9', source: 'quick_search' }],
    ['fpid=f-5', { fpaper_id: 'f-5', source: 'tsr_feed' }],
    ['vyd=abc', { verify_id: null, source: 'feed' }],
    ['', null],
    ['rtd=root-2&etd=4', null],
  ])('%s', (query, request) => {
    expect(paperRequestFromQuery(new URLSearchParams(query))).toEqual(request);
  });
});

describe('the failure text of the paper page', () => {
  const abort = new DOMException('The operation was aborted.', 'AbortError');
  it.each([
    ['a JSON error with message', new Error('{"code":404001,"message":"Paper not found"}'), 'Paper not found'],
    ['a JSON error without message', new Error('{"code":5}'), '{"code":5}'],
    ['plain text', new Error('Request failed'), 'Request failed'],
    ['a bare text', 'offline', 'offline'],
    ['an abort', abort, null],
  ])('%s', (_name, error, message) => {
    expect(paperErrorMessage(error)).toBe(message);
  });
});
