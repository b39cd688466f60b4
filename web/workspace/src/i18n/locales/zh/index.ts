// One source per top-level group, so merging never overrides a group.
import { common } from './common';
import { chat } from './chat';
import { search } from './search';
import { userMenu } from './userMenu';
import { aiChat } from './aiChat';
import { auth } from './auth';
import { collection } from './collection';
import { footer } from './footer';
import { library } from './library';
import { navigate } from './navigate';
import { notFound } from './notFound';
import { quickRead } from './quickRead';
import { survey } from './survey';

export const translation = {
  common,
  chat,
  search,
  userMenu,
  aiChat,
  auth,
  collection,
  footer,
  library,
  navigate,
  notFound,
  quickRead,
  survey,
};
