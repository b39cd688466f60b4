import { http, HttpResponse } from 'msw';
import { describe, expect, it, vi } from 'vitest';

import { fixtureByName } from '../../../../../tests/fixtures/service/fixtures.mjs';
import { STORAGE_KEYS, StorageTTL, getCookie, setTokenCookie } from '@tessarka/common/storage';
import { createAppStore } from '../../app/store/createAppStore';
import { REFRESH_FORMS, failOn } from '../../test/failureForms';
import { SERVICE_BASE, useServiceFixtures } from '../../test/service';
import { userActions, userSelectors, userThunks } from './userSlice';

const service = useServiceFixtures();
const callbackAnswer = ((fixtureByName('user-callback') as { body: unknown }).body as { data: Record<string, unknown> }).data;


const signedIn = () => {
  StorageTTL.set(STORAGE_KEYS.USER_DATA, callbackAnswer);
  StorageTTL.set(STORAGE_KEYS.REFRESH_TOKEN, 'rt-fixture-0001', { expiresInMs: 60_000 });
};

describe('userCallback', () => {
  it('stores the answer, the refresh token for 14 days and the cookies; the user is the claims overlaid by the answer', async () => {
    const { store } = createAppStore();
    const before = Date.now();
    await store.dispatch(userThunks.userCallback({ code: 'c-1', redirect_uri: 'tessarka://callback', visitor_id: 'v-7f3c' }));
    const after = Date.now();
    const query = service.lastRequest().url.searchParams;
    expect(Object.fromEntries(query)).toEqual({ code: 'c-1', redirect_uri: 'tessarka://callback', visitor_id: 'v-7f3c' });
    expect(StorageTTL.get(STORAGE_KEYS.USER_DATA)).toEqual(callbackAnswer);
    const expires = StorageTTL.getExpiresAt(STORAGE_KEYS.REFRESH_TOKEN)!;
    // Set at some moment during the call, however long a loaded machine makes it.
    expect(expires - before).toBeGreaterThanOrEqual(1_209_600_000 - 10_000 - 5);
    expect(expires - after).toBeLessThanOrEqual(1_209_600_000 - 10_000 + 5);
    expect(getCookie('token')).toBe(callbackAnswer.token);
    expect(getCookie('tsrc_user_registered_login')).toBe('true');
    const { user } = store.getState().user;
    expect(user).toMatchObject({ sub: 'u-42', exp: 4102444800, user_id: 'u-42', team_id: 't-7' });
    expect(userSelectors.userName(store.getState())).toBe('ada');
    expect(userSelectors.isRegisteredLogin(store.getState())).toBe(true);
  });

  it('leaves the visitor id out when there is none; a refusal changes nothing', async () => {
    service.answerWithFixture('user-callback-refused');
    const { store } = createAppStore();
    const result = await store.dispatch(userThunks.userCallback({ code: 'c', redirect_uri: 'r' }));
    expect(service.lastRequest().url.searchParams.has('visitor_id')).toBe(false);
    expect(result.type).toBe('user/userCallback/rejected');
    expect(StorageTTL.get(STORAGE_KEYS.USER_DATA)).toBeNull();
    expect(store.getState().user.user).toBeNull();
  });
});

describe('refreshToken', () => {
  it.each([
    ['no refresh token', () => StorageTTL.set(STORAGE_KEYS.USER_DATA, callbackAnswer), 'No refresh token found'],
    ['no user record', () => StorageTTL.set(STORAGE_KEYS.REFRESH_TOKEN, 'rt'), 'No user data found'],
  ])('%s is a refusal with code 401 and sends nothing', async (_name, arrange, message) => {
    arrange();
    const { store } = createAppStore();
    const result = await store.dispatch(userThunks.refreshToken());
    expect(result.payload).toEqual({ message, code: 401, refused: true });
    expect(service.requests).toHaveLength(0);
  });

  it('takes the new token and avatar into the stored record; the slice user stays', async () => {
    signedIn();
    const { store } = createAppStore();
    await store.dispatch(userThunks.refreshToken());
    expect(JSON.parse(service.lastRequest().body)).toEqual({ refresh_token: 'rt-fixture-0001', user_id: 'u-42' });
    const fresh = ((fixtureByName('user-refresh') as { body: unknown }).body as { data: { id_token: string } }).data.id_token;
    expect(StorageTTL.get(STORAGE_KEYS.USER_DATA)).toMatchObject({ token: fresh, avatar: 'avatars/u-42-new.png', team_id: 't-7' });
    expect(getCookie('token')).toBe(fresh);
    expect(store.getState().user.user).toBeNull();
  });

  it.each(REFRESH_FORMS)('a refresh answered with %s (%s) is a refusal of the session: %s', async (_form, fixture, refused) => {
    signedIn();
    failOn(service, 'post', '/api/v1/auth/user/refresh', fixture);
    const { store } = createAppStore();
    const result = await store.dispatch(userThunks.refreshToken());
    expect(result.type).toBe('user/refreshToken/rejected');
    expect((result.payload as { refused: boolean }).refused).toBe(refused);
  });
});

// What a screen whose call was turned away as unauthorized meets: one refresh decides.
describe('confirmSession', () => {
  const signedInStore = async () => {
    signedIn();
    setTokenCookie(String(callbackAnswer.token));
    const { store } = createAppStore();
    await store.dispatch(userThunks.restoreUserFromJWT());
    return store;
  };
  const refreshesSent = () => service.requests.filter((r) => r.url.pathname === '/api/v1/auth/user/refresh').length;

  it.each(REFRESH_FORMS)('a refresh answered with %s (%s) ends the session: %s', async (_form, fixture, refused) => {
    const store = await signedInStore();
    failOn(service, 'post', '/api/v1/auth/user/refresh', fixture);
    const check = await store.dispatch(userThunks.confirmSession());
    expect(check.payload).toBe(refused ? 'ended' : 'unreachable');
    expect(store.getState().user.user !== null).toBe(!refused);
    expect(StorageTTL.get(STORAGE_KEYS.USER_DATA) !== null).toBe(!refused);
    expect(StorageTTL.get(STORAGE_KEYS.REFRESH_TOKEN) !== null).toBe(!refused);
    expect(getCookie('token') !== undefined).toBe(!refused);
    if (refused) await vi.waitFor(() => expect(store.getState().user.visitor).not.toBeNull());
  });

  it('a new token lets the call go again', async () => {
    const store = await signedInStore();
    const check = await store.dispatch(userThunks.confirmSession());
    expect(check.payload).toBe('refreshed');
    expect(refreshesSent()).toBe(1);
  });

  it('without a registered user nothing is refreshed and the visitor stays', async () => {
    StorageTTL.set(STORAGE_KEYS.VISITOR, { visitor_id: 'v-1', api_key: 'k' });
    const { store } = createAppStore();
    await store.dispatch(userThunks.restoreUserFromVisitor());
    const seen: string[] = [];
    const unsubscribe = store.subscribe(() => seen.push(store.getState().user.visitor ? 'visitor' : 'nobody'));
    const check = await store.dispatch(userThunks.confirmSession());
    unsubscribe();
    expect(check.payload).toBe('ended');
    expect(service.requests).toHaveLength(0);
    // The visitor never went away, so nothing that follows the sign-in loads again.
    expect(seen).not.toContain('nobody');
  });

  it('screens turned away at once share one refresh; once ended, a further refusal sends and clears nothing', async () => {
    const store = await signedInStore();
    failOn(service, 'post', '/api/v1/auth/user/refresh', 'user-refresh-unauthorized', { once: false });
    const checks = await Promise.all([0, 1, 2].map(() => store.dispatch(userThunks.confirmSession())));
    expect(checks.map((c) => c.payload)).toEqual(['ended', 'ended', 'ended']);
    expect(refreshesSent()).toBe(1);
    await vi.waitFor(() => expect(store.getState().user.visitor).not.toBeNull());
    const visitor = store.getState().user.visitor;
    expect((await store.dispatch(userThunks.confirmSession())).payload).toBe('ended');
    expect(refreshesSent()).toBe(1);
    expect(store.getState().user.visitor).toBe(visitor);
  });
});

describe('restore, visitors and sign-out', () => {
  it.each([
    ['a stored record', () => StorageTTL.set(STORAGE_KEYS.USER_DATA, callbackAnswer), true, 'true'],
    ['no record', () => undefined, false, 'false'],
    ['a token without payload', () => StorageTTL.set(STORAGE_KEYS.USER_DATA, { token: 'nope' }), false, 'false'],
  ])('restoreUserFromJWT with %s', async (_name, arrange, restored, cookie) => {
    arrange();
    const { store } = createAppStore();
    await store.dispatch(userThunks.restoreUserFromJWT());
    expect(store.getState().user.user !== null).toBe(restored);
    expect(getCookie('tsrc_user_registered_login')).toBe(cookie);
    if (!restored) expect(StorageTTL.get(STORAGE_KEYS.USER_DATA)).toBeNull();
  });

  it('a stored visitor is restored without a request; none creates one with the utm source', async () => {
    window.history.replaceState(null, '', '/app/search?utm_source=mail');
    const { store } = createAppStore();
    await store.dispatch(userThunks.restoreUserFromVisitor());
    // The restore does not wait for the new visitor: its answer is awaited here.
    await vi.waitFor(() => expect(store.getState().user.visitor).not.toBeNull(), { timeout: 10_000 });
    expect(service.lastRequest().url.pathname).toBe('/api/v1/auth/visitor/new');
    expect(JSON.parse(service.lastRequest().body)).toEqual({ metadata: { utm_source: 'mail' } });
    expect(store.getState().user.visitor).toMatchObject({ visitor_id: 'v-7f3c' });
    expect(StorageTTL.get(STORAGE_KEYS.VISITOR)).toMatchObject({ api_key: 'vk-fixture-key' });
    service.requests.length = 0;
    const second = createAppStore().store;
    await second.dispatch(userThunks.restoreUserFromVisitor());
    expect(second.getState().user.visitor).toMatchObject({ visitor_id: 'v-7f3c' });
    expect(service.requests).toHaveLength(0);
    window.history.replaceState(null, '', '/');
  });

  it('two visitor restores before the first answer is stored make one visitor', async () => {
    const { store } = createAppStore();
    await Promise.all([store.dispatch(userThunks.createVisitor()), store.dispatch(userThunks.createVisitor())]);
    expect(service.requests.filter((r) => r.url.pathname === '/api/v1/auth/visitor/new')).toHaveLength(1);
    expect(store.getState().user.visitor).toMatchObject({ visitor_id: 'v-7f3c' });
  });

  it('createVisitor while a user record is stored sends nothing and removes the stored visitor', async () => {
    StorageTTL.set(STORAGE_KEYS.USER_DATA, callbackAnswer);
    StorageTTL.set(STORAGE_KEYS.VISITOR, { visitor_id: 'old' });
    const { store } = createAppStore();
    await store.dispatch(userThunks.createVisitor());
    expect(service.requests).toHaveLength(0);
    expect(StorageTTL.get(STORAGE_KEYS.VISITOR)).toBeNull();
  });

  it('clearUser expires the token cookie and removes the stored session', async () => {
    const { store } = createAppStore();
    await store.dispatch(userThunks.userCallback({ code: 'c', redirect_uri: 'r' }));
    StorageTTL.set(STORAGE_KEYS.LAST_SEARCH, 'x');
    store.dispatch(userActions.clearUser());
    for (const key of [STORAGE_KEYS.USER_DATA, STORAGE_KEYS.REFRESH_TOKEN, STORAGE_KEYS.LAST_SEARCH]) {
      expect(StorageTTL.get(key)).toBeNull();
    }
    expect(getCookie('token')).toBeUndefined();
    expect(getCookie('tsrc_user_registered_login')).toBeUndefined();
    expect(userSelectors.isLogin(store.getState())).toBe(false);
    expect(userSelectors.isRegisteredLogin(store.getState())).toBe(false);
  });

  it('setUser merges into the stored record; the avatar selector prefers the stored path', () => {
    StorageTTL.set(STORAGE_KEYS.USER_DATA, { user_id: 'u', picture: 'https://img.example/p.png' });
    const { store } = createAppStore();
    store.dispatch(userActions.setUser({ email: 'new@example.org' }));
    expect(StorageTTL.get(STORAGE_KEYS.USER_DATA)).toEqual({ user_id: 'u', picture: 'https://img.example/p.png', email: 'new@example.org' });
    expect(userSelectors.userAvatar(store.getState())).toBe('https://img.example/p.png');
    store.dispatch(userActions.setUser({ avatar: 'a/b.png' }));
    expect(userSelectors.userAvatar(store.getState())).toBe('a/b.png');
  });
});
