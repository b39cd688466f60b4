// The search box's last text, kept (by the store's persistence listeners) for the next visit.
import { createAction } from '@reduxjs/toolkit';

export const lastSearchActions = {
  /** The user changed the search box's text. */
  typed: createAction<string>('quickSearch/lastSearchTyped'),
  /** A sign-in starts that does not carry the last text. */
  forgotten: createAction('quickSearch/lastSearchForgotten'),
};
