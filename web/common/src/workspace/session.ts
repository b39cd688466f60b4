// The signed-in user as the workspace keeps it: the slice a page's own store holds, the actions and
// selectors the pages use, and the typed store hooks.
export { restoreUserFromJWT, userActions, userReducer, userSelectors } from '../../../workspace/src/entities/user';
export { useAppDispatch, useAppSelector } from '../../../workspace/src/store/hooks';
