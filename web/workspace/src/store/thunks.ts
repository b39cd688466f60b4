// The registry through which components start asynchronous work, by group.
import { commonThunks } from '../features/common/commonThunks';
import {
  bootstrapLibraryScope,
  collectionThunks,
  loadLibraryScope,
  localDbThunks,
} from '../entities/localLibrary';
import { userThunks } from '../entities/user';
import { chatThunks } from '../entities/chat';
import { sessionThunks } from '../entities/session';
import { adThunks, trackThunks } from '../features/search/searchThunks';
import { sharedThunks } from '../features/shared/sharedSlice';
import { quickSearchThunks } from '../features/quickSearch/quickSearchSlice';
import { aiFeedsThunks } from '../features/aiFeeds/aiFeedsSlice';
import { feedsThunks } from '../features/feeds/feedsSlice';
import { projectsThunks } from '../features/projects/projectsSlice';
import { discoveryThunks } from '../features/ideaDiscovery/discoveryThunks';
import { communityThunks } from '../features/community/communityThunks';
import { kDocsThunks } from '../features/kDocs/kDocsSlice';
import { libraryThunks } from '../features/library/librarySlice';
import { librarySurveyThunks, surveyThunks } from '../features/survey/surveyThunks';
import { trashThunks } from '../features/trash/trashSlice';
import { pdfThunks } from '../features/pdf/pdfThunks';
import { ossThunks } from '../features/oss/ossThunks';
import { quickReadThunks } from '../features/quickRead/quickReadSlice';

export const thunks = {
  user: userThunks,
  shared: sharedThunks,
  session: sessionThunks,
  chat: chatThunks,
  kDocs: kDocsThunks,
  feeds: feedsThunks,
  library: libraryThunks,
  localDb: localDbThunks,
  pdf: pdfThunks,
  community: communityThunks,
  quick: quickSearchThunks,
  quickRead: quickReadThunks,
  track: trackThunks,
  oss: ossThunks,
  collection: collectionThunks,
  survey: surveyThunks,
  common: commonThunks,
  librarySurvey: librarySurveyThunks,
  discovery: discoveryThunks,
  projects: projectsThunks,
  trash: trashThunks,
  aiFeeds: aiFeedsThunks,
  ad: adThunks,
  loadLibraryScope,
  bootstrapLibraryScope,
};
