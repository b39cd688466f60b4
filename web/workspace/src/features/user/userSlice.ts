// The signed-in user and the visitor; sign-in and sign-out fill in its actions and thunks.
import { createAsyncThunk, createSlice } from '@reduxjs/toolkit';

import { STORAGE_KEYS, StorageTTL } from '../../lib/storage';
import { getJwtPayload } from '../../utils/jwt';

export interface UserState {
  user: Record<string, unknown> | null;
  visitor: Record<string, unknown> | null;
  showProfile: boolean;
}

const initialState: UserState = { user: null, visitor: null, showProfile: false };

/** The stored user record with the claims of its token underneath (no refresh). */
export const restoreUserFromJWT = createAsyncThunk('user/restoreFromJWT', async () => {
  const stored = StorageTTL.get<Record<string, unknown>>(STORAGE_KEYS.USER_DATA);
  if (!stored) throw new Error('No user data found');
  const payload = getJwtPayload(stored.token);
  if (!payload) {
    StorageTTL.remove(STORAGE_KEYS.USER_DATA);
    throw new Error('Invalid JWT token');
  }
  return { user: { ...payload, ...stored } };
});

export const userSlice = createSlice({
  name: 'user',
  initialState,
  reducers: {},
  extraReducers: (builder) => {
    builder
      .addCase(restoreUserFromJWT.fulfilled, (state, action) => {
        state.user = action.payload.user;
      })
      .addCase(restoreUserFromJWT.rejected, (state) => {
        state.user = null;
      });
  },
});

interface WithUser {
  user: UserState;
}

export const userSelectors = {
  user: (state: WithUser) => state.user.user,
  isRegisteredLogin: (state: WithUser) => !!state.user.user,
};

export const userActions = userSlice.actions;
export const userReducer = userSlice.reducer;
