import { useAppSelector } from '../../../store/hooks';
import type { WithUser } from '../userSlice';

/** The signed-in user's id: the account of the local store; null when nobody is signed in. */
export function useAccountId(): string | null {
  return useAppSelector((state: WithUser) => {
    const id = (state.user.user as { user_id?: unknown } | null)?.user_id;
    return typeof id === 'string' && id !== '' ? id : null;
  });
}
