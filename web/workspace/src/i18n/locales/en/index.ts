// One source per top-level group, so merging never overrides a group.
import { chat } from './chat';
import { common } from './common';
import { search } from './search';
import { userMenu } from './userMenu';
// Groups of the search screens
import { aiFeeds } from './aiFeeds';
import { inspiration } from './inspiration';
import { price } from './price';
import { feeds } from './feeds';
import { scholarQa } from './scholarQa';

export const translation = { common, chat, search, userMenu, aiFeeds, inspiration, price, feeds, scholarQa };
