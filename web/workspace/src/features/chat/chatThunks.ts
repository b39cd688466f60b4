// Chat requests of the search page.
import { createAsyncThunk } from '@reduxjs/toolkit';

import { chatService } from '../../api';

export interface ChatHistoryArgs {
  session_id: string;
  page: number;
  page_size: number;
  isLibraryChat: boolean;
}

export const fetchChatHistory = createAsyncThunk('chat/fetchChatHistory', async ({ isLibraryChat, ...record }: ChatHistoryArgs) =>
  chatService.getChatHistory(record, isLibraryChat),
);

/** The service's history messages in the form the event tree takes. */
export const processHistoryMessages = (messages: unknown[]): unknown[] => messages;
