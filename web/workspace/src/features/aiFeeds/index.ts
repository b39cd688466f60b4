// What other screens use of the aiFeeds feature: the only module they import from it.
export { aiFeedsThunks } from './aiFeedsSlice';
