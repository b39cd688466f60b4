// One source per top-level group, so merging never overrides a group.
import { chat } from './chat';
import { common } from './common';
import { search } from './search';
import { userMenu } from './userMenu';
import { auth } from './auth';
import { library } from './library';
import { quickRead } from './quickRead';
import { survey } from './survey';

export const translation = { common, chat, search, userMenu, auth, library, quickRead, survey };
