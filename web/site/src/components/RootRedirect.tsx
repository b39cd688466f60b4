'use client';
// The site's root page: straight to the workspace's search, storing nothing.
import { useEffect } from 'react';

import { leaveForSearch } from '../lang/leaveForSearch';

export function RootRedirect() {
  useEffect(() => {
    leaveForSearch(null);
  }, []);
  return null;
}
