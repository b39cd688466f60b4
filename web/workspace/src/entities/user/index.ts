// The signed-in user: the slice, sign-in and sign-out, loads that renew the session, and the sign-in prompts.
// The only module that code outside this folder imports.
export { useAccountId } from './hooks/useAccountId';
export { useLoadStatus } from './hooks/useLoadStatus';
export { useSessionLoad, withSessionRefresh } from './hooks/useSessionLoad';
export type { LoadState, SessionLoad } from './hooks/useSessionLoad';
export { getLogtoAuthRedirectUri, logoutLogto, signInLogto } from './signIn';
export {
  NO_STORED_USER,
  confirmSession,
  createVisitor,
  endSession,
  isUnauthorizedFailure,
  readStoredUser,
  readStoredVisitor,
  refreshToken,
  restoreUserFromJWT,
  restoreUserFromVisitor,
  signedInUser,
  updateUser,
  updateUsername,
  uploadAvatar,
  userActions,
  userCallback,
  userReducer,
  userSelectors,
  userThunks,
} from './userSlice';
export type { EndedSession, RefreshFailure, UserRecord } from './userSlice';
export type { WithUser } from './userSlice';
export { AuthButtons } from './views/AuthButtons';
export { AUTH_OVERLAY_ID, removeAuthOverlay, signInUnderCover } from './views/authOverlay';
export { LoginLayout } from './views/LoginLayout';
export {
  hideSignInProgress,
  showSignInNotCompleted,
  showSignInProgress,
} from './views/signInNotices';
// The notice that a session ended (mounted once, in the workspace's frame).
export { useSessionEndNotice } from './hooks/useSessionEndNotice';
