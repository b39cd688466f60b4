// The signed-in user and the visitor; sign-in and sign-out fill in its actions and thunks.
import { createSlice } from '@reduxjs/toolkit';

import { STORAGE_KEYS, StorageTTL } from '../../lib/storage';

export interface UserState {
  user: Record<string, unknown> | null;
  visitor: Record<string, unknown> | null;
  showProfile: boolean;
}

// Stand-in start: the stored user record (sign-in restores the full identity).
const initialState = (): UserState => ({
  user: StorageTTL.get<Record<string, unknown>>(STORAGE_KEYS.USER_DATA),
  visitor: null,
  showProfile: false,
});

export const userSlice = createSlice({
  name: 'user',
  initialState,
  reducers: {},
});

export const userActions = userSlice.actions;
export const userReducer = userSlice.reducer;

// Least selectors for the search screens until sign-in brings its own.
const userOf = (state: { user: UserState }) => state.user.user;
export const userSelectors = {
  isRegisteredLogin: (state: { user: UserState }) => userOf(state) !== null,
  userName: (state: { user: UserState }) => {
    const user = userOf(state) ?? {};
    const name = [user.preferred_username, user.name, user.nickname, user.username].find((v) => typeof v === 'string' && v);
    return (name as string | undefined) ?? '';
  },
};
