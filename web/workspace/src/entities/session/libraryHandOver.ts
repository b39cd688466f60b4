// The library's "make a review of these items" hand-over: the chosen ids wait under a plain storage
// key (written by the store's persistence listeners) until the review page has used them.
import { createAction } from '@reduxjs/toolkit';

export const LIBRARY_TO_SURVEY_KEY = 'libraryToSurveyId';

export const libraryHandOverActions = {
  /** The library chose these items for a new review. */
  handedOver: createAction<string[]>('session/libraryItemsHandedOver'),
  /** The review has started its run with the chosen items; they are not handed to the next one. */
  usedUp: createAction('session/libraryItemsUsedUp'),
};
