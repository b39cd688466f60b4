import { describe, expect, it } from 'vitest';

import i18n from '../i18n';
import { getRandomGradientColor, getRestorableSearchCategory, SessionType, EPDFAnalysisStatus, scaleOptions } from './enums';
import { getPrimaryDomain, isFromSameSite } from './domain';
import { isMobile } from './device';
import { decodeJwt, getJwtExpirationMs, isJwtExpired } from './jwt';
import { base62ToUuid, isUUID, uuidToBase62 } from './sessionId';
import { isSensitive, processSessionTitle, truncateText } from './text';

const b64url = (value: unknown) =>
  btoa(unescape(encodeURIComponent(JSON.stringify(value)))).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
const jwt = (payload: unknown) => `${b64url({ alg: 'RS256' })}.${b64url(payload)}.sig`;
const NOW = 1_700_000_000_000;

describe('enumerations', () => {
  it.each([
    ['survey', null],
    [3, null],
    [null, null],
    ['quick_search', 'quick_search'],
    ['search', 'search'],
  ])('getRestorableSearchCategory(%j) = %j', (value, expected) => {
    expect(getRestorableSearchCategory(value)).toBe(expected);
  });

  it('wire values that are easy to get wrong', () => {
    expect([SessionType.ScholarQA, EPDFAnalysisStatus.NO_SOURCE, EPDFAnalysisStatus.OUT_OF_TOKEN]).toEqual([
      'scholar-qa',
      'No_Source',
      'TokenLimitReached',
    ]);
    expect(scaleOptions[0]).toEqual({ label: '50%', value: '50' });
    expect(getRandomGradientColor(() => 0.999)).toBe('linear-gradient(135deg, #007AFF, #34C759)');
  });
});

describe('tokens', () => {
  it.each([
    ['no exp', jwt({ sub: 'u' }), 0, false],
    ['exp 100 s ahead, skew 120', jwt({ exp: NOW / 1000 + 100 }), 120, true],
    ['exp 100 s ahead, no skew', jwt({ exp: NOW / 1000 + 100 }), 0, false],
    ['negative skew counts as 0', jwt({ exp: NOW / 1000 + 1 }), -50, false],
    ['exactly at the expiry', jwt({ exp: NOW / 1000 }), 0, true],
    ['not a token', 'garbage', 0, false],
  ])('isJwtExpired: %s', (_name, token, skew, expired) => {
    expect(isJwtExpired(token, skew, NOW)).toBe(expired);
  });

  it.each([
    ['', { header: null, payload: null }],
    ['one-section', { header: null, payload: null }],
    [`${b64url({ alg: 'x' })}.@@@`, { header: { alg: 'x' }, payload: null }],
    [jwt({ name: '张三' }), { header: { alg: 'RS256' }, payload: { name: '张三' } }],
  ])('decodeJwt(%j)', (token, decoded) => {
    expect(decodeJwt(token)).toEqual(decoded);
  });

  it('the expiry in milliseconds, or null when exp is no number', () => {
    expect(getJwtExpirationMs(jwt({ exp: 10 }))).toBe(10_000);
    expect(getJwtExpirationMs(jwt({ exp: '10' }))).toBeNull();
  });
});

describe('session ids', () => {
  it.each([
    '5f0c2a8e-3b1d-4c6e-9a7f-2d8b1e4c6a90',
    'FFFFFFFF-FFFF-4FFF-BFFF-FFFFFFFFFFFF',
    '00000000-0000-1000-8000-000000000001',
  ])('base-62 round trip of %s gives the uuid in lower case', (uuid) => {
    expect(base62ToUuid(uuidToBase62(uuid))).toBe(uuid.toLowerCase());
  });

  it('the nil uuid is the empty text; short forms pad with zeros', () => {
    expect(uuidToBase62('00000000-0000-0000-0000-000000000000')).toBe('');
    expect(base62ToUuid('Z')).toBe('00000000-0000-0000-0000-00000000003d');
  });

  it.each([
    ['5f0c2a8e-3b1d-4c6e-9a7f-2d8b1e4c6a90', true],
    ['5f0c2a8e-3b1d-6c6e-9a7f-2d8b1e4c6a90', false],
    ['5f0c2a8e-3b1d-4c6e-7a7f-2d8b1e4c6a90', false],
    ['x5f0c2a8e-3b1d-4c6e-9a7f-2d8b1e4c6a90', false],
  ])('isUUID(%s) = %s', (text, expected) => {
    expect(isUUID(text)).toBe(expected);
  });
});

describe('titles and markers', () => {
  it.each([
    [undefined, 'chat', 'en', 'Unnamed Q&A'],
    ['  ', 'search', 'en', 'Unnamed Search'],
    ['unnamedConversation', 'search', 'zh', '未命名搜索'],
    ['', 'survey', 'en', ''],
    ['GNN survey', 'search', 'en', 'GNN survey'],
  ])('processSessionTitle(%j, %s) in %s', async (title, category, lang, expected) => {
    await i18n.changeLanguage(lang);
    expect(processSessionTitle(title, category)).toBe(expected);
    await i18n.changeLanguage('en');
  });

  it.each([
    ['a'.repeat(101), 100, `${'a'.repeat(100)}...`],
    ['a'.repeat(100), 100, 'a'.repeat(100)],
    [42, 100, ''],
    ['abcdef', 3, 'abc...'],
  ])('truncateText', (text, max, expected) => {
    expect(truncateText(text, max)).toBe(expected);
  });

  it.each([
    ['CompletionError: ModerationBlocked by policy', true],
    ['  moderationblocked ', true],
    ['', false],
    ['timeout', false],
  ])('isSensitive(%j) = %s', (text, expected) => {
    expect(isSensitive(text)).toBe(expected);
  });
});

describe('domains and devices', () => {
  it.each([
    ['https://www.nature.com/articles/x', 'nature.com'],
    ['arxiv.org', 'arxiv.org'],
    ['papers.cs.ox.ac.uk', 'ox.ac.uk'],
    ['http://127.0.0.1:8080/x', '127.0.0.1'],
    ['//cdn.example.com/a.pdf', 'example.com'],
    ['/relative/path', null],
    ['localhost', 'localhost'],
    ['', null],
  ])('getPrimaryDomain(%j) = %j', (input, expected) => {
    expect(getPrimaryDomain(input)).toBe(expected);
  });

  it.each([
    ['', false],
    ['http://localhost:3000/x', true],
    ['https://evil.example/', true],
    ['not a url', false],
  ])('isFromSameSite(%j) on a localhost page', (referrer, expected) => {
    expect(isFromSameSite(referrer)).toBe(expected);
  });

  it.each([
    ['Mozilla/5.0 (iPhone; CPU iPhone OS 17_0)', true],
    ['Mozilla/5.0 (Linux; Android 14)', true],
    ['Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15', false],
    [undefined, false],
  ])('isMobile(%j)', (ua, expected) => {
    expect(isMobile(ua ?? '')).toBe(expected);
  });
});
