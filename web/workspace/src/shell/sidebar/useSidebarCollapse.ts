// The collapsed state: the user's own choice wins over every automatic change, across reloads.
import { useCallback, useEffect, useState } from 'react';

import { EVENT_BUS_KEY, getGlobalEventBus } from '../../lib/eventBus';
import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import { useAppDispatch } from '../../store/hooks';
import { storedKeyActions } from '../../store/storedKeys';

function storedBoolean(key: string): boolean | null {
  try {
    const value = StorageTTL.get<unknown>(key);
    return typeof value === 'boolean' ? value : null;
  } catch {
    return null;
  }
}

export function initialCollapsed(): boolean {
  return storedBoolean(STORAGE_KEYS.SIDEBAR_COLLAPSED_CUSTOM) ?? storedBoolean(STORAGE_KEYS.SIDEBAR_COLLAPSED) ?? false;
}

export function useSidebarCollapse() {
  const dispatch = useAppDispatch();
  const [collapsed, setCollapsedState] = useState(initialCollapsed);

  const setCollapsed = useCallback((value: boolean, automatic = true) => {
    if (automatic && StorageTTL.get(STORAGE_KEYS.SIDEBAR_COLLAPSED_CUSTOM) !== null) return;
    dispatch(storedKeyActions.sidebarCollapsed({ collapsed: value, automatic }));
    setCollapsedState(value);
  }, [dispatch]);

  useEffect(() => {
    const subscription = getGlobalEventBus().subscribe<boolean>(EVENT_BUS_KEY.collapseSideBar, (value) => setCollapsed(!!value));
    return () => subscription.unsubscribe();
  }, [setCollapsed]);

  return { collapsed, setCollapsed };
}
