// Projects.
import { createSlice } from '@reduxjs/toolkit';

export interface ProjectsState {
  projects: unknown[];
  status: 'idle' | 'loading' | 'succeeded' | 'failed';
  error: string | null;
  selectedProjectId: string | null;
}

const initialState: ProjectsState = { projects: [], status: 'idle', error: null, selectedProjectId: null };

export const projectsSlice = createSlice({
  name: 'projects',
  initialState,
  reducers: {},
});

export const projectsActions = projectsSlice.actions;
export const projectsReducer = projectsSlice.reducer;
