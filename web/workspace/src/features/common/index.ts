// What other screens use of the common feature: the only module they import from it.
export { isTextRefusedByModeration } from './commonThunks';
