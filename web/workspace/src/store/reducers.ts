// The root keys of the store, one slice each.
import { persistReducer } from 'redux-persist';
import storage from 'redux-persist/lib/storage';

import { aiFeedsReducer } from '../features/aiFeeds/aiFeedsSlice';
import { chatReducer } from '../entities/chat';
import { collectionReducer, localDbReducer } from '../entities/localLibrary';
import { feedsReducer } from '../features/feeds/feedsSlice';
import { kDocsReducer } from '../features/kDocs/kDocsSlice';
import { libraryReducer } from '../features/library/librarySlice';
import { libraryChatReducer } from '../features/libraryChat/libraryChatSlice';
import { projectsReducer } from '../features/projects/projectsSlice';
import { quickReadReducer } from '../features/quickRead/quickReadSlice';
import { quickSearchReducer } from '../features/quickSearch/quickSearchSlice';
import { routeReducer } from '../features/route/routeSlice';
import { scholarChatReducer } from '../features/scholarChat/scholarChatSlice';
import { sessionReducer } from '../entities/session';
import { sharedReducer } from '../features/shared/sharedSlice';
import { librarySurveyReducer } from '../features/survey/librarySurveySlice';
import { surveyChatReducer } from '../features/survey/surveyChatSlice';
import { surveyReducer } from '../features/survey/surveySlice';
import { tasksReducer } from '../features/tasks/tasksSlice';
import { teamReducer } from '../features/team/teamSlice';
import { trashReducer } from '../features/trash/trashSlice';
import { userReducer } from '../entities/user';

// The whitelist names no field of the session slice, so only the persistence marks are stored.
export const sessionPersistConfig = { key: 'session', version: 2, storage, whitelist: ['searchSession'] };

export const reducers = {
  user: userReducer,
  chat: chatReducer,
  scholarChat: scholarChatReducer,
  route: routeReducer,
  session: persistReducer(sessionPersistConfig, sessionReducer),
  team: teamReducer,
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
};
