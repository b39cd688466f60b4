import { describe, expect, it } from 'vitest';

import { failureReason } from './loadFailure';

const named = (name: string, message: string, extra: Record<string, unknown> = {}) =>
  Object.assign(new Error(message), { name }, extra);

describe('failureReason', () => {
  it.each([
    ['a missing file', named('MissingPDFException', 'Missing PDF "x".'), { key: 'reader.reason.missing' }],
    ['a refused file', named('UnexpectedResponseException', 'Unexpected server response (403)', { status: 403 }), { key: 'reader.reason.status', values: { status: 403 } }],
    ['a response without status', named('UnexpectedResponseException', 'Unexpected server response (0)', { status: 0 }), { key: 'reader.reason.network', detail: 'Unexpected server response (0)' }],
    ['a broken file', named('InvalidPDFException', 'Invalid PDF structure.'), { key: 'reader.reason.invalid' }],
    ['a locked file', named('PasswordException', 'No password given'), { key: 'reader.reason.password' }],
    ['no canvas for the page', named('NoCanvasError', 'no drawing context'), { key: 'reader.reason.canvas' }],
    ['no answer in WebKit', new TypeError('Load failed'), { key: 'reader.reason.network', detail: 'Load failed' }],
    ['no answer in WebKit, passed on by the worker', named('UnknownErrorException', 'Load failed'), { key: 'reader.reason.network', detail: 'Load failed' }],
    ['no answer in Chromium, passed on by the worker', named('UnknownErrorException', 'Failed to fetch'), { key: 'reader.reason.network', detail: 'Failed to fetch' }],
    ['anything else', new Error('Worker was destroyed'), { key: 'reader.reason.other', detail: 'Worker was destroyed' }],
    ['a thrown text', 'boom', { key: 'reader.reason.other', detail: 'boom' }],
  ])('%s', (_, error, reason) => {
    expect(failureReason(error)).toEqual(reason);
  });
});
