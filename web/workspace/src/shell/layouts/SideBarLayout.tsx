// The least sidebar frame: its own toast holder for request notices, the sign-in entries and the outlet.
import { message } from 'antd';
import { Outlet } from 'react-router-dom';

import { useNetworkErrorHandler } from '../../app/hooks/useNetworkErrorHandler';
import { userSelectors } from '../../features/user/userSlice';
import { useAppSelector } from '../../store/hooks';
import { AuthButtons } from './AuthButtons';
import { useLayoutLocation } from './useLayoutLocation';

export function SideBarLayout() {
  const [messageApi, holder] = message.useMessage();
  useNetworkErrorHandler(messageApi);
  useLayoutLocation();
  const registered = useAppSelector(userSelectors.isRegisteredLogin);
  return (
    <div className="sidebar-layout">
      {holder}
      {!registered && <AuthButtons />}
      <main className="sidebar-layout-main">
        <Outlet />
      </main>
    </div>
  );
}
