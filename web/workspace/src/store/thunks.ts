// The registry through which components start asynchronous work, by group. Groups whose feature
// is not built yet are empty until that feature adds its thunks.
import { commonThunks } from '../features/common/commonThunks';
import { localDbThunks } from '../features/localDb/localDbSlice';
import { collectionThunks } from '../features/collection/collectionSlice';
import { bootstrapLibraryScope, loadLibraryScope } from '../features/collection/libraryScope';

export const thunks = {
  user: {},
  shared: {},
  session: {},
  chat: {},
  kDocs: {},
  feeds: {},
  library: {},
  localDb: localDbThunks,
  pdf: {},
  community: {},
  quick: {},
  quickRead: {},
  track: {},
  oss: {},
  collection: collectionThunks,
  survey: {},
  common: commonThunks,
  librarySurvey: {},
  discovery: {},
  projects: {},
  trash: {},
  aiFeeds: {},
  ad: {},
  // The library view's loaders (local store first, then the service).
  loadLibraryScope,
  bootstrapLibraryScope,
};
