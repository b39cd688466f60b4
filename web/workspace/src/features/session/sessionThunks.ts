// Session requests. Only the creation of a session is here so far.
import { createAsyncThunk } from '@reduxjs/toolkit';

import { sessionService } from '../../api';

export interface CreateChatArgs extends Record<string, unknown> {
  category?: string;
  title?: string;
  isLibraryChat?: boolean;
}

export const createChat = createAsyncThunk<Record<string, unknown>, CreateChatArgs, { rejectValue: string }>(
  'session/createChat',
  async ({ isLibraryChat = false, ...body }, { rejectWithValue }) => {
    try {
      const answer = isLibraryChat ? await sessionService.createChat(body) : await sessionService.createSearch(body);
      return answer as Record<string, unknown>;
    } catch (error) {
      const message = (error as { message?: unknown } | null)?.message;
      return rejectWithValue(typeof message === 'string' && message ? message : '创建聊天失败');
    }
  },
);

export const sessionThunks = { createChat };
