// The router location of the current page, for selectors of other slices.
import { createSlice, type PayloadAction } from '@reduxjs/toolkit';

export interface RouteLocation {
  pathname?: string;
  search?: string;
  hash?: string;
  state?: unknown;
  key?: string;
}

export interface RouteState {
  location: RouteLocation;
}

/** The store as this slice's readers see it: the slice under its key. */
export interface WithRoute {
  route: RouteState;
}

const initialState: RouteState = { location: {} };

export const routeSlice = createSlice({
  name: 'route',
  initialState,
  reducers: {
    setLocation(state, action: PayloadAction<RouteLocation>) {
      state.location = action.payload;
    },
    clearLocation(state) {
      state.location = {};
    },
  },
});

export const { setLocation, clearLocation } = routeSlice.actions;
export const routeReducer = routeSlice.reducer;
