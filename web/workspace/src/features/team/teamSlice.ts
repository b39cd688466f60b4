// Nothing in the workspace changes the team: screens send its empty id as `team_id`.
import { createSlice } from '@reduxjs/toolkit';

export interface TeamState {
  teamList: unknown[] | null;
  currentTeamId: string;
}

const initialState: TeamState = { teamList: null, currentTeamId: '' };

export const teamSlice = createSlice({
  name: 'team',
  initialState,
  reducers: {},
});

export const teamReducer = teamSlice.reducer;
