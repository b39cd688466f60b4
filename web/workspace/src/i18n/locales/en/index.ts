// One source per top-level group, so merging never overrides a group.
import { chat } from './chat';
import { common } from './common';
import { search } from './search';
import { userMenu } from './userMenu';
import { collection } from './collection';
import { library } from './library';
import { reader } from './reader';
import { upload } from './upload';

export const translation = { common, chat, search, userMenu, collection, library, reader, upload };
