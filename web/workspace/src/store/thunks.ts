// The registry through which components start asynchronous work, by group. Groups whose feature
// is not built yet are empty until that feature adds its thunks.
import { commonThunks } from '../features/common/commonThunks';
import { localDbThunks } from '../features/localDb/localDbSlice';
import { userThunks } from '../features/user/userSlice';
// Search core
import { chatThunks } from '../features/chat/chatSlice';
import { sessionThunks } from '../features/session/sessionSlice';
import { adThunks, trackThunks } from '../features/search/searchThunks';
import { sharedThunks } from '../features/shared/sharedSlice';
import { quickSearchThunks } from '../features/quickSearch/quickSearchSlice';
import { collectionThunks } from '../features/collection/collectionSlice';
import { bootstrapLibraryScope, loadLibraryScope } from '../features/collection/libraryScope';

export const thunks = {
  user: userThunks,
  shared: sharedThunks,
  session: sessionThunks,
  chat: chatThunks,
  kDocs: {},
  feeds: {},
  library: {},
  localDb: localDbThunks,
  pdf: {},
  community: {},
  quick: quickSearchThunks,
  quickRead: {},
  track: trackThunks,
  oss: {},
  collection: collectionThunks,
  survey: {},
  common: commonThunks,
  librarySurvey: {},
  discovery: {},
  projects: {},
  trash: {},
  aiFeeds: {},
  ad: adThunks,
  // The library view's loaders (local store first, then the service).
  loadLibraryScope,
  bootstrapLibraryScope,
};
