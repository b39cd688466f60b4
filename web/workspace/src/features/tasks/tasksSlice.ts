// The search plan of the task panel.
import { createSlice } from '@reduxjs/toolkit';

export interface SearchPlan {
  criteria: unknown[];
  search_queries: unknown[];
  original_query: string;
}

export const emptyPlan = (): SearchPlan => ({ criteria: [], search_queries: [], original_query: '' });

export interface TasksState {
  origin: SearchPlan;
  current: SearchPlan;
  isDirty: boolean;
  sessionCache: Record<string, unknown>;
  sessionUiCache: Record<string, unknown>;
}

const initialState: TasksState = {
  origin: emptyPlan(),
  current: emptyPlan(),
  isDirty: false,
  sessionCache: {},
  sessionUiCache: {},
};

export const tasksSlice = createSlice({
  name: 'tasks',
  initialState,
  reducers: {},
});

export const tasksActions = tasksSlice.actions;
export const tasksReducer = tasksSlice.reducer;
