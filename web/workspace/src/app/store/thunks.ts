// The registry through which the start-up and sign-in code starts asynchronous work, by group.
import { localDbThunks } from '../../entities/localLibrary';
import { userThunks } from '../../entities/user';
import { sessionThunks } from '../../entities/session';

export const thunks = {
  user: userThunks,
  session: sessionThunks,
  localDb: localDbThunks,
};
