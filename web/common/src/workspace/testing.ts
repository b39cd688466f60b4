// Test helpers of the workspace that the site's and the account pages' tests use: the stand-in
// service with its recorded answers, a store with a given state and the avatar cache.
import '../../../workspace/src/shell/testing/polyfills';

export { SERVICE_BASE, useServiceFixtures } from '../../../workspace/src/test/service';
export { makeStore, registeredUser, type ShellState } from '../../../workspace/src/test/renderShell';
export { generateUrlHash, writeAvatarCache } from '../../../workspace/src/shell/profile/avatarCache';
