// The least main frame: the outlet.
import { Outlet } from 'react-router-dom';

import { useLayoutLocation } from './useLayoutLocation';

export function MainLayout(_props: { isLandingPage?: boolean }) {
  useLayoutLocation();
  return (
    <div className="main-layout">
      <Outlet />
    </div>
  );
}
