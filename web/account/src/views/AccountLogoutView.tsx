// The end of sign-out: forget the user, then go to the public search page of the stored language.
import { useEffect } from 'react';

import { useAppDispatch, userActions } from '@tessarka/common/session';
import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';

export function logoutLanguage(): 'en' | 'zh' {
  const stored = StorageTTL.get<unknown>(STORAGE_KEYS.LANG);
  return stored === 'zh' ? 'zh' : 'en';
}

export function AccountLogoutView() {
  const dispatch = useAppDispatch();
  useEffect(() => {
    dispatch(userActions.clearUser());
    // The stored copy of the user goes too, so the workspace boots as a visitor.
    StorageTTL.remove(STORAGE_KEYS.USER_DATA);
    StorageTTL.remove(STORAGE_KEYS.REFRESH_TOKEN);
    window.location.replace(`/${logoutLanguage()}/scholar-search`);
  }, [dispatch]);
  return null;
}

export default AccountLogoutView;
