export * from './accounts';
export * from './sessions';
export * from './search';
export * from './survey';
export * from './community';
export * from './library';
export * from './documents';
export * from './projects';
export * from './agents';
export * from './feeds';
export * from './server';

import { chatService, sessionService } from './sessions';
import { commonService, searchService } from './search';
import { inspirationService, tavrixService } from './agents';
import { notificationService } from './accounts';

/** The same services gathered in one object. */
export const api = {
  search: searchService,
  session: sessionService,
  chat: chatService,
  commonService,
  tavrix: tavrixService,
  inspiration: inspirationService,
  notification: notificationService,
};
