// The object-store group of the knowledge documents: temporary upload credentials, and the import
// of an object already uploaded.
import { createAsyncThunk } from '@reduxjs/toolkit';

import { ossService } from '../../api';
import { failureOf, type RejectFailure } from '../../lib/failure';

type Rec = Record<string, unknown>;
type RejectText = RejectFailure;

export const getOssConfig = createAsyncThunk<Rec, Rec, RejectText>('oss/getOssConfig', async (record, { rejectWithValue }) => {
  try {
    return (await ossService.getOssConfig(record)) as Rec;
  } catch (error) {
    return rejectWithValue(failureOf(error, 'uploadCredentialsFailed'));
  }
});

export const ossImport = createAsyncThunk<Rec, Rec, RejectText>('oss/ossImport', async (record, { rejectWithValue }) => {
  try {
    return (await ossService.ossImport(record)) as Rec;
  } catch (error) {
    return rejectWithValue(failureOf(error, 'importFailed'));
  }
});
