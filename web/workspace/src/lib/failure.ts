// What a failed request thunk rejects with, and how a view turns that into a text.
import { createAsyncThunk } from '@reduxjs/toolkit';

import type { failures } from '../i18n/locales/en/failures';

/** A key under `failures` in the locale files. */
export type FailureCode = keyof typeof failures;

/**
 * A thunk's rejection: the service's own message when it sent one (shown as it came), else only the
 * code, which the view shows in the window's language.
 */
export interface Failure {
  code: FailureCode;
  message?: string;
}

export type RejectFailure = { rejectValue: Failure };

export const failure = (code: FailureCode, message?: string | null): Failure =>
  message ? { code, message } : { code };

/** The failure of a caught error: its message when it is an Error with one. */
export const failureOf = (error: unknown, code: FailureCode): Failure =>
  failure(code, error instanceof Error ? error.message : undefined);

/** The text a view shows for a rejection; an empty text when there is none. */
export function failureText(t: (key: string) => string, value: Failure | null | undefined): string {
  if (!value) return '';
  return value.message || t(`failures.${value.code}`);
}

/** A thunk over one service call: its answer, or the failure with the given code. */
export function serviceThunk<Arg, Result = unknown>(type: string, code: FailureCode, call: (arg: Arg) => Promise<unknown>) {
  return createAsyncThunk<Result, Arg, RejectFailure>(type, async (arg, { rejectWithValue }) => {
    try {
      return (await call(arg)) as Result;
    } catch (error) {
      return rejectWithValue(failureOf(error, code));
    }
  });
}
