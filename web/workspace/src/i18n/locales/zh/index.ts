// One source per top-level group, so merging never overrides a group.
import { chat } from './chat';
import { common } from './common';
import { quickRead } from './quickRead';
import { search } from './search';
import { userMenu } from './userMenu';

export const translation = { common, chat, search, userMenu, quickRead };
