// Placeholder until the review thunks land: the citation lookup of one paper.
import { createAsyncThunk } from '@reduxjs/toolkit';

import { surveyService } from '../../api';

export const getPaperCite = createAsyncThunk('survey/getPaperCite', async (record: Record<string, unknown>) =>
  surveyService.getPaperCite(record),
);
