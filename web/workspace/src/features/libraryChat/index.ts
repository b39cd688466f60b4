// What other screens use of the libraryChat feature: the only module they import from it.
export { libraryChatActions, libraryChatSelectors } from './libraryChatSlice';
export type { LibraryChatReads } from './libraryChatSlice';
export { LibraryChatSession } from './views/LibraryChatSession';
