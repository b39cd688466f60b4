// The signed-in user and the visitor; sign-in and sign-out fill in its actions and thunks.
import { createSlice, type PayloadAction } from '@reduxjs/toolkit';

export interface UserState {
  user: Record<string, unknown> | null;
  visitor: Record<string, unknown> | null;
  showProfile: boolean;
}

const initialState: UserState = { user: null, visitor: null, showProfile: false };

export const userSlice = createSlice({
  name: 'user',
  initialState,
  reducers: {
    setUser(state, action: PayloadAction<Record<string, unknown>>) {
      state.user = { ...(state.user ?? {}), ...action.payload };
    },
    clearUser(state) {
      state.user = null;
    },
    showProfile(state) {
      state.showProfile = true;
    },
    hideProfile(state) {
      state.showProfile = false;
    },
  },
});

type WithUser = { user: UserState };
const text = (value: unknown) => (typeof value === 'string' && value !== '' ? value : undefined);

export const userSelectors = {
  user: (state: WithUser) => state.user.user,
  isLogin: (state: WithUser) => !!state.user.user || !!state.user.visitor,
  isRegisteredLogin: (state: WithUser) => !!state.user.user,
  userName: (state: WithUser) => {
    const user = state.user.user ?? {};
    return text(user.preferred_username) ?? text(user.name) ?? text(user.username) ?? '';
  },
  userAvatar: (state: WithUser) => text(state.user.user?.avatar) ?? '',
  showProfile: (state: WithUser) => state.user.showProfile,
};

export const userActions = userSlice.actions;
export const userReducer = userSlice.reducer;
