// The registry through which components start asynchronous work, by group. Groups whose feature
// is not built yet are empty until that feature adds its thunks.
import { commonThunks } from '../features/common/commonThunks';
import { localDbThunks } from '../features/localDb/localDbSlice';
// Web-only features
import { aiFeedsThunks } from '../features/aiFeeds/aiFeedsSlice';
import { feedsThunks } from '../features/feeds/feedsSlice';
import { projectsThunks } from '../features/projects/projectsSlice';
import { discoveryThunks } from '../features/ideaDiscovery/discoveryThunks';
import { communityThunks } from '../features/community/communityThunks';
import { kDocsThunks } from '../features/kDocs/kDocsSlice';

export const thunks = {
  user: {},
  shared: {},
  session: {},
  chat: {},
  kDocs: kDocsThunks,
  feeds: feedsThunks,
  library: {},
  localDb: localDbThunks,
  pdf: {},
  community: communityThunks,
  quick: {},
  quickRead: {},
  track: {},
  oss: {},
  collection: {},
  survey: {},
  common: commonThunks,
  librarySurvey: {},
  discovery: discoveryThunks,
  projects: projectsThunks,
  trash: {},
  aiFeeds: aiFeedsThunks,
  ad: {},
};
