// The bare frame of the reader pages: the page alone.
import { Outlet } from 'react-router-dom';

import { useOidcCallback } from '../hooks/useOidcCallback';
import { useLocationSync } from './SideBarLayout';
import './layouts.css';

export function FileViewerLayout() {
  useLocationSync();
  useOidcCallback();
  return (
    <>
      <div className="layout-background" />
      <div className="main-layout-column">
        <Outlet />
      </div>
    </>
  );
}

export default FileViewerLayout;
