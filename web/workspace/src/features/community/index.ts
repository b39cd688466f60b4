// What other screens use of the community feature: the only module they import from it.
export { commentVote, communityThunks } from './communityThunks';
