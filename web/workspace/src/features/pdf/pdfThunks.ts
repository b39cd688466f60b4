// The reader's thunk group: the content record of a library file (its address and pages), which
// the service answers for the reader to load the PDF from.
import { createAsyncThunk } from '@reduxjs/toolkit';

import { collectionService } from '../../api';
import { failure, type Failure, type RejectFailure } from '../../lib/failure';

type RejectText = RejectFailure;

const failureIn = (answer: unknown): Failure | null =>
  answer instanceof Error ? failure('fileContentFailed', answer.message) : null;

/** The content of a library file; a failed request rejects with its failure. */
export const fetchPdfContent = createAsyncThunk<Record<string, unknown>, string, RejectText>(
  'pdf/fetchPdfContent',
  async (fileId, { rejectWithValue }) => {
    // The content request answers its failure instead of failing.
    const answer = await collectionService.getFileContent(fileId);
    const failed = failureIn(answer);
    if (failed) return rejectWithValue(failed);
    if (!answer || typeof answer !== 'object') return rejectWithValue(failure('fileContentFailed'));
    return answer as Record<string, unknown>;
  },
);
