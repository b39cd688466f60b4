// The bare reader frame: the outlet only.
import { Outlet } from 'react-router-dom';

import { useLayoutLocation } from './useLayoutLocation';

export function FileViewerLayout() {
  useLayoutLocation();
  return (
    <div className="file-viewer-layout">
      <Outlet />
    </div>
  );
}
