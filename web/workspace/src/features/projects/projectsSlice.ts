// Research projects: root collections marked as projects, each with Papers, Surveys and
// Experiments sub-collections.
import { createAsyncThunk, createSlice } from '@reduxjs/toolkit';

import { projectsService } from '../../api/services';
import type { AppDispatch } from '../../store/hooks';
import { withSessionRefresh } from '../../entities/user';
import { serviceThunk } from '../../lib/failure';

export interface ProjectRecord {
  id: string;
  name: string;
  created_at?: string;
  extra_info?: { description?: string } | null;
}

export interface ProjectsState {
  projects: ProjectRecord[];
  status: 'idle' | 'loading' | 'succeeded' | 'failed';
  error: string | null;
  selectedProjectId: string | null;
}

/** The store as this slice's readers see it: the slice under its key. */
export interface WithProjects {
  projects: ProjectsState;
}

const initialState: ProjectsState = { projects: [], status: 'idle', error: null, selectedProjectId: null };

export const fetchProjects = createAsyncThunk('projects/fetchProjects', async (_arg: void, { dispatch }) => {
  const answer = (await withSessionRefresh(dispatch as AppDispatch, () => projectsService.getProjects())) as {
    items?: ProjectRecord[];
  } | null;
  return answer?.items ?? [];
});

export const createProject = serviceThunk<{ name: string; description: string }, ProjectRecord>(
  'projects/createProject',
  'createProjectFailed',
  ({ name, description }) => projectsService.createProject({ name: name.trim(), description: description.trim() }),
);

export const projectsSlice = createSlice({
  name: 'projects',
  initialState,
  reducers: {},
  extraReducers: (builder) => {
    builder
      .addCase(fetchProjects.pending, (state) => {
        state.status = 'loading';
        state.error = null;
      })
      .addCase(fetchProjects.fulfilled, (state, action) => {
        state.projects = action.payload;
        state.status = 'succeeded';
      })
      .addCase(fetchProjects.rejected, (state, action) => {
        state.status = 'failed';
        state.error = action.error.message || 'Failed to fetch projects';
      });
  },
});

export const projectsReducer = projectsSlice.reducer;

export const projectsSelectors = {
  projects: (state: WithProjects) => state.projects.projects,
  isLoading: (state: WithProjects) => state.projects.status === 'loading',
  status: (state: WithProjects) => state.projects.status,
  error: (state: WithProjects) => state.projects.error,
};
