// One source per top-level group, so merging never overrides a group.
import { chat } from './chat';
import { common } from './common';
import { search } from './search';
import { userMenu } from './userMenu';
// Shell screens and account pages.
import { navigate } from './navigate';
import { auth } from './auth';
import { footer } from './footer';
import { notFound } from './notFound';
import { collection } from './collection';
import { aiChat } from './aiChat';
import { survey } from './survey';

export const translation = {
  common,
  chat,
  search,
  userMenu,
  // Shell screens and account pages.
  navigate, auth, footer, notFound, collection, aiChat, survey,
};
