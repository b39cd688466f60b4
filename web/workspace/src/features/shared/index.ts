// What other screens use of the shared feature: the only module they import from it.
export { useShareSearchSession } from './hooks/useShareSearchSession';
export { sharedSlice } from './sharedSlice';
export type { WithShared } from './sharedSlice';
export { ShareLinkModal } from './views/ShareLinkModal';
