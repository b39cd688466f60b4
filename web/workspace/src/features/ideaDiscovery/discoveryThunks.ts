// Idea-discovery workflows of the reproduction service. The page keeps what they answer.
import { createAsyncThunk } from '@reduxjs/toolkit';

import { discoveryService } from '../../api/services';
import type { Rec } from '../../api/services/pathParam';

function discoveryThunk<Result, Arg>(name: string, fallback: string, run: (arg: Arg) => Promise<Result>) {
  return createAsyncThunk<Result, Arg, { rejectValue: string }>(`discovery/${name}`, async (arg, { rejectWithValue }) => {
    try {
      return await run(arg);
    } catch (error) {
      return rejectWithValue(error instanceof Error ? error.message : fallback);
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

export const createWorkflow = discoveryThunk('createWorkflow', '创建工作流失败', (record: Rec) =>
  discoveryService.createWorkflow(record) as Promise<IdeaWorkflow>,
);
export const getWorkflow = discoveryThunk('getWorkflow', '获取工作流状态失败', (id: string) =>
  discoveryService.getWorkflow(id) as Promise<IdeaWorkflow>,
);
export const getWorkflowHistory = discoveryThunk(
  'getWorkflowHistory',
  '获取工作流历史失败',
  (params: { page: number; pageSize: number; type: string }) => discoveryService.getWorkflowHistory(params),
);
export const deleteWorkflow = discoveryThunk('deleteWorkflow', '删除工作流失败', (id: string) => discoveryService.deleteWorkflow(id));

export const discoveryThunks = { createWorkflow, getWorkflow, getWorkflowHistory, deleteWorkflow };
