// The signed-in user and the visitor; sign-in and sign-out fill in its actions and thunks.
import { createSlice } from '@reduxjs/toolkit';

export interface UserState {
  user: Record<string, unknown> | null;
  visitor: Record<string, unknown> | null;
  showProfile: boolean;
}

const initialState: UserState = { user: null, visitor: null, showProfile: false };

export const userSlice = createSlice({
  name: 'user',
  initialState,
  reducers: {},
});

export const userActions = userSlice.actions;
export const userReducer = userSlice.reducer;

// Stub until the sign-in work lands: the two selectors the web-only features read.
export const userSelectors = {
  isRegisteredLogin: (state: { user: UserState }) => state.user.user !== null,
  isLogin: (state: { user: UserState }) => state.user.user !== null || state.user.visitor !== null,
};
