// One source per top-level group, so merging never overrides a group.
import { chat } from './chat';
import { common } from './common';
import { search } from './search';
import { userMenu } from './userMenu';
// Web-only features
import { feeds } from './feeds';
import { projects } from './projects';
import { inspiration } from './inspiration';
import { ideaDiscovery } from './ideaDiscovery';
import { partnerSearch } from './partnerSearch';

export const translation = {
  common,
  chat,
  search,
  userMenu,
  // Web-only features
  feeds,
  projects,
  inspiration,
  ideaDiscovery,
  partnerSearch,
};
