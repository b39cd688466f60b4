// The signed-in user and the visitor, and the user thunks. Their stored records and the token
// cookies are written by app/store/persistence.ts from these actions.
// No log line here carries a token, a code or a refresh token.
import { createAsyncThunk, createSlice, type PayloadAction } from '@reduxjs/toolkit';

import { statusOf, userService } from '../../api';
import { getOssUrl } from '@tessarka/common/env';
import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import { decodeJwt } from '../../utils/jwt';

export type UserRecord = Record<string, unknown> & {
  token?: string;
  refresh_token?: string;
  user_id?: string;
  team_id?: string;
  org_id?: string;
  avatar?: string;
  picture?: string;
};

export type VisitorRecord = Record<string, unknown> & { visitor_id?: string; api_key?: string };

/**
 * A registered session that the service ended (a refused refresh), until the next sign-in:
 * `accountId` is the account it belonged to (its papers may still be in the local store) and
 * `announced` whether the user has been told.
 */
export interface EndedSession {
  accountId: string | null;
  announced: boolean;
}

export interface UserState {
  user: UserRecord | null;
  visitor: VisitorRecord | null;
  showProfile: boolean;
  /** Absent or null while no session has ended since the last sign-in. */
  endedSession?: EndedSession | null;
}

const initialState: UserState = { user: null, visitor: null, showProfile: false, endedSession: null };

/**
 * Why a refresh failed. `refused`: the service turned the session away, which ends it. Any other
 * failure (no answer at all, a timeout, a rate limit, a server fault, an answer that is not the
 * service's JSON) says nothing about the session, which stays as stored until an answer decides.
 */
export interface RefreshFailure {
  message: string;
  code?: number;
  refused: boolean;
}

const messageOf = (error: unknown, fallback = 'Request failed'): string => {
  if (typeof error === 'string' && error) return error;
  const message = (error as { message?: unknown } | null)?.message;
  return typeof message === 'string' && message ? message : fallback;
};

/** The statuses with which the service refuses a session. */
export const SESSION_REFUSAL_STATUSES: readonly number[] = [400, 401, 403];

/** The service's own answer for a token it does not accept: a success envelope whose data says "unauthorized". */
export const isInvalidTokenAnswer = (answer: unknown): boolean =>
  !!answer && typeof answer === 'object' && (answer as { error?: unknown }).error === 'unauthorized';

/**
 * Whether a failed refresh call was the service refusing the session: an answer with one of the
 * refusal statuses. A fetch that got no response, a 408, a 429, a 5xx, an HTML page, a body that
 * is not JSON or an envelope without success are not refusals; neither is an abort.
 */
export const isSessionRefusal = (error: unknown): boolean => {
  const status = statusOf(error);
  return status !== undefined && SESSION_REFUSAL_STATUSES.includes(status);
};

export const readStoredUser = (): UserRecord | null => StorageTTL.get<UserRecord>(STORAGE_KEYS.USER_DATA);
export const readStoredVisitor = (): VisitorRecord | null => StorageTTL.get<VisitorRecord>(STORAGE_KEYS.VISITOR);

type Reject<T = string> = { rejectValue: T };

export interface CallbackArgs {
  code: string;
  redirect_uri: string;
  visitor_id?: string | null;
}

export const userCallback = createAsyncThunk<UserRecord, CallbackArgs, Reject>(
  'user/userCallback',
  async ({ code, redirect_uri, visitor_id }, { rejectWithValue, signal }) => {
    const params: Record<string, string> = { code, redirect_uri };
    if (visitor_id) params.visitor_id = visitor_id;
    try {
      // An abandoned exchange (cancelled, or past its wait) is aborted: its answer signs nobody in.
      return (await userService.callback(params, signal)) as UserRecord;
    } catch (error) {
      return rejectWithValue(messageOf(error));
    }
  },
);

/** A refreshed token's answer; `meta.user` is the stored user record as it was when the refresh began. */
export const refreshToken = createAsyncThunk<
  { id_token?: string; avatar?: string } | null,
  void,
  Reject<RefreshFailure> & { fulfilledMeta: { user: UserRecord } }
>(
  'user/refreshToken',
  async (_arg, { rejectWithValue, fulfillWithValue }) => {
    // With nothing to refresh with, the session cannot go on: that is a refusal.
    const stored = StorageTTL.get<string>(STORAGE_KEYS.REFRESH_TOKEN);
    if (!stored) return rejectWithValue({ message: 'No refresh token found', code: 401, refused: true });
    const user = readStoredUser();
    if (!user) return rejectWithValue({ message: 'No user data found', code: 401, refused: true });
    let answer: { id_token?: string; avatar?: string } | null;
    try {
      answer = (await userService.refreshToken(stored, String(user.user_id ?? ''))) as typeof answer;
    } catch (error) {
      return rejectWithValue({ message: messageOf(error), code: statusOf(error), refused: isSessionRefusal(error) });
    }
    if (isInvalidTokenAnswer(answer)) return rejectWithValue({ message: 'unauthorized', code: 401, refused: true });
    // The new token goes into the stored record and the cookie (app/store/persistence.ts).
    return fulfillWithValue(answer ?? null, { user });
  },
);

/** Why a stored user could not be restored because there is none; other refusals drop the stored record. */
export const NO_STORED_USER = 'No user data found';

export const restoreUserFromJWT = createAsyncThunk<{ user: UserRecord }, void, Reject>(
  'user/restoreFromJWT',
  async (_arg, { rejectWithValue }) => {
    const stored = readStoredUser();
    if (!stored) return rejectWithValue(NO_STORED_USER);
    try {
      const { payload } = decodeJwt(stored.token);
      if (!payload) return rejectWithValue('Invalid JWT token');
      return { user: { ...payload, ...stored } };
    } catch (error) {
      return rejectWithValue(messageOf(error, 'Invalid JWT token'));
    }
  },
);

// The start and the sidebar's session watch can both ask for a visitor before the first answer is
// stored: callers in flight share one request, so one visitor is made.
let visitorRequest: Promise<unknown> | null = null;

export const createVisitor = createAsyncThunk<VisitorRecord | null, void, Reject>(
  'user/createVisitor',
  async (_arg, { rejectWithValue }) => {
    if (readStoredUser()) return null;
    try {
      visitorRequest ??= Promise.resolve(userService.createVisitor(readStoredVisitor() ?? {})).finally(() => {
        visitorRequest = null;
      });
      const answer = (await visitorRequest) as VisitorRecord | null;
      return answer ?? null;
    } catch (error) {
      return rejectWithValue(messageOf(error));
    }
  },
);

export const restoreUserFromVisitor = createAsyncThunk<VisitorRecord | null, void>(
  'user/restoreFromVisitor',
  async (_arg, { dispatch }) => {
    const stored = readStoredVisitor();
    if (stored) return stored;
    void dispatch(createVisitor());
    return null;
  },
);

const serviceThunk = <A, R = unknown>(type: string, call: (arg: A) => Promise<unknown>) =>
  createAsyncThunk<R, A, Reject>(`user/${type}`, async (arg, { rejectWithValue }) => {
    try {
      return (await call(arg)) as R;
    } catch (error) {
      return rejectWithValue(messageOf(error));
    }
  });

export const getUserInfoListByIds = serviceThunk<string[], { users?: unknown[] }>('getUserInfoListByIds', (ids) =>
  userService.getUserInfoListByIds(ids),
);
export const updateUsername = serviceThunk<{ preferred_username: string }>('updateUsername', (record) =>
  userService.updateUsername(record),
);
export const updateUser = serviceThunk<void, UserRecord>('updateUser', () => userService.updateUserInfo());
export const uploadAvatar = serviceThunk<Blob, unknown>('uploadAvatar', async (file) => {
  const answer = (await userService.uploadAvatar(file)) as { oss_avatar?: unknown } | null;
  return answer?.oss_avatar;
});

/** The user of a sign-in answer: its token's claims overlaid by the answer, or null for a token without claims. */
export function signedInUser(answer: UserRecord | null | undefined): UserRecord | null {
  const { payload } = decodeJwt(answer?.token);
  return payload ? { ...payload, ...answer } : null;
}

// The stored records, the token and the sign-in cookies follow these actions (app/store/persistence.ts).
export const userSlice = createSlice({
  name: 'user',
  initialState,
  reducers: {
    /** Merges changes into the stored user record; the merged record is the payload. */
    setUser: {
      reducer(state, action: PayloadAction<UserRecord>) {
        state.user = action.payload;
      },
      prepare: (changes: Partial<UserRecord>) => ({ payload: { ...(readStoredUser() ?? {}), ...changes } as UserRecord }),
    },
    clearUser(state) {
      state.user = null;
      state.visitor = null;
    },
    /** The service ended the registered session of `accountId` (see `endSession`). */
    sessionEnded(state, action: PayloadAction<{ accountId: string | null }>) {
      state.endedSession = { accountId: action.payload.accountId, announced: false };
    },
    /** The user has been told that the session ended. */
    sessionEndAnnounced(state) {
      if (state.endedSession) state.endedSession.announced = true;
    },
    showProfile(state) {
      state.showProfile = true;
    },
    hideProfile(state) {
      state.showProfile = false;
    },
  },
  extraReducers: (builder) => {
    builder
      .addCase(userCallback.fulfilled, (state, action) => {
        try {
          const user = signedInUser(action.payload);
          if (!user) {
            console.log('Invalid JWT token: unable to decode payload');
            return;
          }
          state.user = user;
          state.endedSession = null;
        } catch (error) {
          console.error('Failed to process JWT token:', messageOf(error, 'unknown error'));
        }
      })
      .addCase(restoreUserFromJWT.fulfilled, (state, action) => {
        state.user = action.payload.user;
        state.endedSession = null;
      })
      .addCase(restoreUserFromJWT.rejected, (state, action) => {
        state.user = null;
        console.error('Failed to restore user from JWT:', action.payload ?? action.error.message);
      })
      .addCase(restoreUserFromVisitor.fulfilled, (state, action) => {
        if (action.payload) state.visitor = action.payload;
      })
      .addCase(createVisitor.fulfilled, (state, action) => {
        if (action.payload) state.visitor = action.payload;
      });
  },
});

export const userActions = userSlice.actions;
export const userReducer = userSlice.reducer;

const accountIdOf = (record: UserRecord | null | undefined): string | null =>
  typeof record?.user_id === 'string' && record.user_id !== '' ? record.user_id : null;

/**
 * The one way a session ends when the service refused it (the start's refresh, a screen's
 * `confirmSession`, the sidebar's watch): the signed-in user goes and the visitor comes back.
 * When a registered session was there (in the store or in storage) the ending is recorded once,
 * with its account, for the notice that tells the user and for the library's signed-out text.
 * With `announce` false (nothing registered is stored any more, so nothing was refused) only the
 * user goes. A visitor with nothing registered keeps its sign-in: clearing it only to restore it
 * at once would flip the sign-in, and every list that follows it would load again.
 */
export const endSession = createAsyncThunk<void, { announce?: boolean } | void>(
  'user/endSession',
  async (arg, { dispatch, getState }) => {
    const { user } = getState() as WithUser;
    const stored = readStoredUser();
    const registered = user.user !== null || stored !== null;
    if (registered || user.visitor === null) dispatch(userSlice.actions.clearUser());
    if (registered && (arg?.announce ?? true)) {
      dispatch(userSlice.actions.sessionEnded({ accountId: accountIdOf(stored) ?? accountIdOf(user.user) }));
    }
    void dispatch(restoreUserFromVisitor());
  },
);

export type SessionCheck = 'refreshed' | 'unreachable' | 'ended';

// Screens turned away at the same moment share one check, so one refresh decides for all of them
// and a refused one ends the session once.
let sessionCheck: Promise<SessionCheck> | null = null;

/**
 * What a screen does when the service turned a call away as unauthorized: the session goes
 * through one refresh first. A new token means the call may be made again ("refreshed"); a
 * refresh that was not refused keeps the session ("unreachable", the screen shows its failure);
 * only a refused refresh ends the session and falls back to the visitor ("ended").
 * Without a registered user there is nothing to refresh and nothing to end ("ended" too): the
 * refusal is the call's own failure. Clearing a visitor there would restore it at once, and every
 * list that follows the sign-in would ask again, be turned away again, and so on without end.
 */
export const confirmSession = createAsyncThunk<SessionCheck, void>(
  'user/confirmSession',
  async (_arg, { dispatch, getState }) => {
    if (!(getState() as WithUser).user.user) return 'ended';
    sessionCheck ??= (async (): Promise<SessionCheck> => {
      const result = await dispatch(refreshToken());
      if (refreshToken.fulfilled.match(result)) return result.payload ? 'refreshed' : 'unreachable';
      if (!(result.payload as RefreshFailure | undefined)?.refused) return 'unreachable';
      await dispatch(endSession());
      return 'ended';
    })().finally(() => {
      sessionCheck = null;
    });
    return sessionCheck;
  },
);

/** Whether a failed call's message is the service's 401 error object. */
export const isUnauthorizedFailure = (message: unknown): boolean => {
  if (typeof message !== 'string' || !message.startsWith('{')) return false;
  try {
    const code = (JSON.parse(message) as { code?: unknown }).code;
    return code === 401 || code === '401';
  } catch {
    return false;
  }
};

export const userThunks = {
  userCallback,
  refreshToken,
  confirmSession,
  endSession,
  restoreUserFromJWT,
  restoreUserFromVisitor,
  createVisitor,
  getUserInfoListByIds,
  updateUsername,
  updateUser,
  uploadAvatar,
};

export type WithUser = { user: UserState };

const firstNonEmpty = (record: UserRecord | null, keys: string[]): string => {
  for (const key of keys) {
    const value = record?.[key];
    if (typeof value === 'string' && value !== '') return value;
  }
  return '';
};

export const userSelectors = {
  isRegisteredLogin: (state: WithUser) => state.user.user !== null,
  isLogin: (state: WithUser) => !!state.user.user || !!state.user.visitor,
  userName: (state: WithUser) =>
    firstNonEmpty(state.user.user, ['preferred_username', 'name', 'nickname', 'username']),
  userAvatar: (state: WithUser) => {
    const user = state.user.user;
    if (user?.avatar) return `${getOssUrl()}${user.avatar}`;
    return user?.picture;
  },
  user: (state: WithUser) => state.user.user,
  visitor: (state: WithUser) => state.user.visitor,
  showProfile: (state: WithUser) => state.user.showProfile,
  endedSession: (state: WithUser) => state.user.endedSession ?? null,
};
