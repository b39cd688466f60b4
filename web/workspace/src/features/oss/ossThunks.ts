// The object-store group of the knowledge documents: temporary upload credentials, and the import
// of an object already uploaded.
import { createAsyncThunk } from '@reduxjs/toolkit';

import { ossService } from '../../api';

type Rec = Record<string, unknown>;
type RejectText = { rejectValue: string };

const messageOf = (error: unknown, fallback: string): string =>
  error instanceof Error && error.message ? error.message : fallback;

export const getOssConfig = createAsyncThunk<Rec, Rec, RejectText>('oss/getOssConfig', async (record, { rejectWithValue }) => {
  try {
    return (await ossService.getOssConfig(record)) as Rec;
  } catch (error) {
    return rejectWithValue(messageOf(error, '获取上传凭证失败'));
  }
});

export const ossImport = createAsyncThunk<Rec, Rec, RejectText>('oss/ossImport', async (record, { rejectWithValue }) => {
  try {
    return (await ossService.ossImport(record)) as Rec;
  } catch (error) {
    return rejectWithValue(messageOf(error, '导入失败'));
  }
});

export const ossThunks = { getOssConfig, ossImport };
