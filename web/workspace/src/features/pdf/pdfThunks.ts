// The reader's thunk group: the content record of a library file (its address and pages), which
// the service answers for the reader to load the PDF from.
import { createAsyncThunk } from '@reduxjs/toolkit';

import { collectionService } from '../../api';

type RejectText = { rejectValue: string };

const failureText = (answer: unknown): string | null => {
  if (answer instanceof Error) return answer.message || '获取文件内容失败';
  return null;
};

/** The content of a library file; a failed request rejects with its message. */
export const fetchPdfContent = createAsyncThunk<Record<string, unknown>, string, RejectText>(
  'pdf/fetchPdfContent',
  async (fileId, { rejectWithValue }) => {
    // The content request answers its failure instead of failing.
    const answer = await collectionService.getFileContent(fileId);
    const failed = failureText(answer);
    if (failed) return rejectWithValue(failed);
    if (!answer || typeof answer !== 'object') return rejectWithValue('获取文件内容失败');
    return answer as Record<string, unknown>;
  },
);

export const pdfThunks = { fetchPdfContent };
