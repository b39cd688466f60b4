// One source per top-level group, so merging never overrides a group.
import { common } from './common';
import { chat } from './chat';
import { search } from './search';
import { userMenu } from './userMenu';
import { aiChat } from './aiChat';
import { aiFeeds } from './aiFeeds';
import { auth } from './auth';
import { collection } from './collection';
import { errors } from './errors';
import { failures } from './failures';
import { feeds } from './feeds';
import { footer } from './footer';
import { ideaDiscovery } from './ideaDiscovery';
import { inspiration } from './inspiration';
import { library } from './library';
import { navigate } from './navigate';
import { notFound } from './notFound';
import { partnerSearch } from './partnerSearch';
import { price } from './price';
import { projects } from './projects';
import { quickRead } from './quickRead';
import { reader } from './reader';
import { scholarQa } from './scholarQa';
import { share } from './share';
import { survey } from './survey';
import { tavrix } from './tavrix';
import { upload } from './upload';
import { workflow } from './workflow';

export const translation = {
  common,
  chat,
  search,
  userMenu,
  aiChat,
  aiFeeds,
  auth,
  collection,
  errors,
  failures,
  feeds,
  footer,
  ideaDiscovery,
  inspiration,
  library,
  navigate,
  notFound,
  partnerSearch,
  price,
  projects,
  quickRead,
  reader,
  scholarQa,
  share,
  survey,
  tavrix,
  upload,
  workflow,
};
