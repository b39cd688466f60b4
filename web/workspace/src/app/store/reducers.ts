// The root keys of the store, one slice each. Each slice's module exports the shape its readers
// take (`WithChat` is `{ chat: ChatState }`): the layers below the app type their selectors and
// thunks on those shapes, never on the root, and the map below must hold each under its key.
import type { Reducer } from '@reduxjs/toolkit';

import { aiFeedsReducer, type WithAiFeeds } from '../../features/aiFeeds/aiFeedsSlice';
import { chatReducer, pendingRunsReducer, type WithChat, type WithPendingRuns } from '../../entities/chat';
import { collectionReducer, localDbReducer, trashReducer, type WithCollection, type WithLocalDb, type WithTrash } from '../../entities/localLibrary';
import { feedsReducer, type WithFeeds } from '../../features/feeds/feedsSlice';
import { kDocsReducer, type WithKDocs } from '../../features/kDocs/kDocsSlice';
import { libraryReducer, type WithLibrary } from '../../features/library/librarySlice';
import { libraryChatReducer, type WithLibraryChat } from '../../features/libraryChat/libraryChatSlice';
import { projectsReducer, type WithProjects } from '../../features/projects/projectsSlice';
import { quickReadReducer, type WithQuickRead } from '../../features/quickRead/quickReadSlice';
import { quickSearchReducer, type WithQuickSearch } from '../../entities/quickSearch';
import { routeReducer, type WithRoute } from '../../features/route/routeSlice';
import { scholarChatReducer, type WithScholarChat } from '../../features/scholarChat/scholarChatSlice';
import { sessionReducer, type WithSession } from '../../entities/session';
import { sharedReducer, type WithShared } from '../../features/shared/sharedSlice';
import { librarySurveyReducer, type WithLibrarySurvey } from '../../features/survey/librarySurveySlice';
import { surveyChatReducer, type WithSurveyChat } from '../../features/survey/surveyChatSlice';
import { surveyReducer, type WithSurvey } from '../../features/survey/surveySlice';
import { tasksReducer, type WithTasks } from '../../features/tasks/tasksSlice';
import { userReducer, type WithUser } from '../../entities/user';

/** Every shape the readers below the app take their state as. */
type SliceShapes = WithAiFeeds &
  WithChat &
  WithCollection &
  WithFeeds &
  WithKDocs &
  WithLibrary &
  WithLibraryChat &
  WithLibrarySurvey &
  WithLocalDb &
  WithPendingRuns &
  WithProjects &
  WithQuickRead &
  WithQuickSearch &
  WithRoute &
  WithScholarChat &
  WithSession &
  WithShared &
  WithSurvey &
  WithSurveyChat &
  WithTasks &
  WithTrash &
  WithUser;

/** A reducer for each key of `Shape`, of the state the shape holds there. */
type ReducersOf<Shape> = { [Key in keyof Shape]: Reducer<Shape[Key]> };

export const reducers = {
  user: userReducer,
  chat: chatReducer,
  pendingRuns: pendingRunsReducer,
  scholarChat: scholarChatReducer,
  route: routeReducer,
  session: sessionReducer,
  shared: sharedReducer,
  tasks: tasksReducer,
  feeds: feedsReducer,
  library: libraryReducer,
  localDb: localDbReducer,
  kDocs: kDocsReducer,
  quickSearch: quickSearchReducer,
  quickRead: quickReadReducer,
  collection: collectionReducer,
  libraryChat: libraryChatReducer,
  survey: surveyReducer,
  surveyChat: surveyChatReducer,
  librarySurvey: librarySurveyReducer,
  projects: projectsReducer,
  trash: trashReducer,
  aiFeeds: aiFeedsReducer,
} satisfies ReducersOf<SliceShapes>;
