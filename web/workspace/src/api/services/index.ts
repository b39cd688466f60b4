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

import { chatService, sessionService } from './sessions';
import { commonService, searchService } from './search';
import { inspirationService, tavrixService } from './agents';
import { notificationService } from './accounts';
