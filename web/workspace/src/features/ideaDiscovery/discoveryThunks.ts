// Idea-discovery workflows of the reproduction service. The page keeps what they answer.
import { createAsyncThunk } from '@reduxjs/toolkit';

import { discoveryService } from '../../api/services';
import type { Rec } from '../../api/services/pathParam';
import { failureOf, type FailureCode, type RejectFailure } from '../../lib/failure';

function discoveryThunk<Result, Arg>(name: string, fallback: FailureCode, run: (arg: Arg) => Promise<Result>) {
  return createAsyncThunk<Result, Arg, RejectFailure>(`discovery/${name}`, async (arg, { rejectWithValue }) => {
    try {
      return await run(arg);
    } catch (error) {
      return rejectWithValue(failureOf(error, fallback));
    }
  });
}

export interface IdeaWorkflow {
  workflowId?: string;
  title?: string;
  userPrompt?: string;
  planStatus?: string;
  plan?: string;
  createdAt?: string;
}

export const createWorkflow = discoveryThunk('createWorkflow', 'createWorkflowFailed', (record: Rec) =>
  discoveryService.createWorkflow(record) as Promise<IdeaWorkflow>,
);
export const getWorkflow = discoveryThunk('getWorkflow', 'workflowStatusFailed', (id: string) =>
  discoveryService.getWorkflow(id) as Promise<IdeaWorkflow>,
);
export const getWorkflowHistory = discoveryThunk(
  'getWorkflowHistory',
  'workflowHistoryFailed',
  (params: { page: number; pageSize: number; type: string }) => discoveryService.getWorkflowHistory(params),
);
export const deleteWorkflow = discoveryThunk('deleteWorkflow', 'deleteWorkflowFailed', (id: string) => discoveryService.deleteWorkflow(id));
