// The root keys of the store, one slice each.
import { aiFeedsReducer } from '../../features/aiFeeds/aiFeedsSlice';
import { chatReducer, pendingRunsReducer } from '../../entities/chat';
import { collectionReducer, localDbReducer, trashReducer } from '../../entities/localLibrary';
import { feedsReducer } from '../../features/feeds/feedsSlice';
import { kDocsReducer } from '../../features/kDocs/kDocsSlice';
import { libraryReducer } from '../../features/library/librarySlice';
import { libraryChatReducer } from '../../features/libraryChat/libraryChatSlice';
import { projectsReducer } from '../../features/projects/projectsSlice';
import { quickReadReducer } from '../../features/quickRead/quickReadSlice';
import { quickSearchReducer } from '../../entities/quickSearch';
import { routeReducer } from '../../features/route/routeSlice';
import { scholarChatReducer } from '../../features/scholarChat/scholarChatSlice';
import { sessionReducer } from '../../entities/session';
import { sharedReducer } from '../../features/shared/sharedSlice';
import { librarySurveyReducer } from '../../features/survey/librarySurveySlice';
import { surveyChatReducer } from '../../features/survey/surveyChatSlice';
import { surveyReducer } from '../../features/survey/surveySlice';
import { tasksReducer } from '../../features/tasks/tasksSlice';
import { userReducer } from '../../entities/user';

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
};
