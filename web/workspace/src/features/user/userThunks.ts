// The user thunks over the account service.
import { createAsyncThunk } from '@reduxjs/toolkit';

import { userService } from '../../api';

export const restoreUserFromVisitor = createAsyncThunk('user/restoreUserFromVisitor', async () => null);

export const uploadAvatar = createAsyncThunk('user/uploadAvatar', async (file: Blob) => userService.uploadAvatar(file));

export const updateUser = createAsyncThunk('user/updateUser', async (_record: Record<string, unknown> = {}) =>
  userService.updateUserInfo(),
);

export const updateUsername = createAsyncThunk('user/updateUsername', async (record: { preferred_username: string }) =>
  userService.updateUsername(record),
);

export const userThunks = { restoreUserFromVisitor, uploadAvatar, updateUser, updateUsername };
