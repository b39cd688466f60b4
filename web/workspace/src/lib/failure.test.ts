import { afterEach, describe, expect, it } from 'vitest';

import i18n from '../i18n';
import { RequestFailure } from '../api/request';
import { claimFailure, endedSession, failure, failureOf, failureText, plainDetail, raiseFailureNotice, takeFailureNotice } from './failure';

afterEach(() => i18n.changeLanguage('en'));

describe('which service messages read as sentences for people', () => {
  it.each<[string, unknown, string | undefined]>([
    ['a sentence', 'Collection name already exists', 'Collection name already exists'],
    ['a sentence with its stop', 'Your trash is locked by another device.', 'Your trash is locked by another device.'],
    ['Chinese text', '该文件已存在', '该文件已存在'],
    ['white space around it', '  No permission for this team ', 'No permission for this team'],
    ['the error object as JSON', '{"code":500,"message":"store unavailable"}', undefined],
    ['a lower-case phrase', 'store unavailable', undefined],
    ['one word', 'Forbidden', undefined],
    ['an HTTP reason phrase', 'Internal Server Error', undefined],
    ['another reason phrase', 'Bad Gateway', undefined],
    ["Chromium's transport words", 'Failed to fetch', undefined],
    ["WebKit's transport words", 'Load failed', undefined],
    ['the client\'s own words', 'Request failed', undefined],
    ["a parser's words", 'Expected double-quoted property name in JSON at position 35 (line 1 column 36)', undefined],
    ["another parser's words", 'Unexpected token \'<\', "<!doctype "... is not valid JSON', undefined],
    ['an exception', 'NullPointerException at Store.read', undefined],
    ['an error prefix', 'Error: connect ECONNREFUSED 10.0.0.3:5432', undefined],
    ['markup', 'Sign in to the <b>network</b>', undefined],
    ['an address', 'See https://status.example for details', undefined],
    ['two lines', 'First line\nsecond line', undefined],
    ['a long text', `A ${'very '.repeat(80)}long message`, undefined],
    ['nothing', '', undefined],
    ['not a text', 500, undefined],
  ])('%s', (_name, text, shown) => {
    expect(plainDetail(text)).toBe(shown);
  });
});

describe('the failure a caught error gives', () => {
  it.each<[string, unknown, Record<string, unknown>]>([
    [
      'a refusal of the service: the error\'s message, and the service\'s own message, status, code and notice',
      new RequestFailure('{"code":4031001,"message":"No permission for this team"}', {
        status: 403,
        serviceCode: 4031001,
        serviceMessage: 'No permission for this team',
        notice: 7,
      }),
      {
        code: 'restoreFailed',
        message: '{"code":4031001,"message":"No permission for this team"}',
        serviceMessage: 'No permission for this team',
        status: 403,
        serviceCode: 4031001,
        notice: 7,
      },
    ],
    [
      'a refusal without an error body',
      new RequestFailure('Request failed', { status: 502, notice: 8 }),
      { code: 'restoreFailed', message: 'Request failed', status: 502, notice: 8 },
    ],
    [
      'a refusal that ended the session',
      Object.assign(new RequestFailure('Request failed', { status: 401, notice: 9 }), { sessionEnded: true }),
      { code: 'restoreFailed', message: 'Request failed', status: 401, notice: 9, sessionEnded: true },
    ],
    ['no answer at all: the transport\'s error', new TypeError('Failed to fetch'), { code: 'restoreFailed', message: 'Failed to fetch' }],
    ['a thrown value that is no error', 'boom', { code: 'restoreFailed' }],
  ])('%s', (_name, error, value) => {
    expect(failureOf(error, 'restoreFailed')).toEqual(value);
  });
});

describe('the text a view shows for a failure', () => {
  it.each<[string, 'en' | 'zh', Parameters<typeof failureText>[1], string]>([
    ['the code alone', 'en', failure('restoreFailed'), 'Restore failed'],
    ['the code alone, in Chinese', 'zh', failure('restoreFailed'), '恢复失败'],
    ['with the service\'s sentence', 'en', failure('restoreFailed', 'The trash is being emptied.'), 'Restore failed: The trash is being emptied.'],
    ['with the service\'s sentence, in Chinese', 'zh', failure('restoreFailed', '回收站正在清空'), '恢复失败：回收站正在清空'],
    ['never the service\'s error object', 'en', failure('restoreFailed', '{"code":500,"message":"probe 500 failure"}'), 'Restore failed'],
    [
      'the service\'s own message over the error\'s',
      'en',
      { code: 'restoreFailed', message: '{"code":409,"message":"The trash is being emptied."}', serviceMessage: 'The trash is being emptied.' },
      'Restore failed: The trash is being emptied.',
    ],
    [
      'a service message that is no sentence: nothing beside the text',
      'en',
      { code: 'restoreFailed', message: '{"code":500,"message":"store unavailable"}', serviceMessage: 'store unavailable' },
      'Restore failed',
    ],
    ['never the transport\'s words', 'zh', failure('restoreFailed', 'Failed to fetch'), '恢复失败'],
    ['no failure', 'en', null, ''],
  ])('%s', async (_name, language, value, text) => {
    await i18n.changeLanguage(language);
    expect(failureText(i18n.t.bind(i18n), value)).toBe(text);
  });
});

describe('one failure, one notice', () => {
  it.each<[string, (notice: number) => unknown, boolean]>([
    ['nobody claims it: the notice is shown', () => undefined, true],
    ['the failure itself', (notice) => claimFailure(new RequestFailure('x', { status: 500, notice })), false],
    ['its Failure value', (notice) => claimFailure({ ...failure('restoreFailed'), notice }), false],
    ['the settled thunk action', (notice) => claimFailure({ type: 'x/rejected', payload: { code: 'restoreFailed', notice } }), false],
    ['an error that wraps it', (notice) => claimFailure(new Error('upload failed', { cause: new RequestFailure('x', { notice }) })), false],
    ['another failure claimed', () => claimFailure(new RequestFailure('x', { notice: raiseFailureNotice() })), true],
  ])('%s', (_name, claim, shown) => {
    const notice = raiseFailureNotice();
    claim(notice);
    expect(takeFailureNotice(notice)).toBe(shown);
    // A notice is settled once.
    expect(takeFailureNotice(notice)).toBe(false);
  });

  it('an event that carries no notice id is shown', () => {
    expect(takeFailureNotice(undefined)).toBe(true);
  });

  it.each<[string, unknown, boolean]>([
    ['the failure', { ...failure('createSessionFailed'), sessionEnded: true }, true],
    ['the settled thunk action', { type: 'x/rejected', payload: { code: 'createSessionFailed', sessionEnded: true } }, true],
    ['an error that wraps it', new Error('x', { cause: Object.assign(new RequestFailure('x'), { sessionEnded: true }) }), true],
    ['a failure of a session that goes on', failure('createSessionFailed'), false],
    ['no failure', undefined, false],
  ])('whether %s ended the session (its end notice tells it)', (_name, value, ended) => {
    expect(endedSession(value)).toBe(ended);
  });
});
