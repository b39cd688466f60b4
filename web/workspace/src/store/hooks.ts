// The store's typed hooks, for every layer. They know no slice and so import none: a selector names
// the slices it reads by the shapes their modules export (`WithChat` is `{ chat: ChatState }`, say),
// and the composition root (app/store/reducers.ts) checks that the store holds each such shape
// under its key.
import type { ThunkDispatch, UnknownAction } from '@reduxjs/toolkit';
import { useDispatch, useSelector } from 'react-redux';

/**
 * The store's dispatch: plain actions and thunks. A thunk gets the state as `unknown` and reads it
 * through selectors typed on the slices they read.
 */
export type AppDispatch = ThunkDispatch<unknown, unknown, UnknownAction>;

export const useAppDispatch = useDispatch.withTypes<AppDispatch>();

/** Reads the store through a selector that types the state it takes: `(state: WithUser) => …`. */
export const useAppSelector: <State, Selected>(
  selector: (state: State) => Selected,
  equalityFn?: (left: Selected, right: Selected) => boolean,
) => Selected = useSelector;
