// The frame of the search landing page and of the shared search page: header, page, footer.
import { ConfigProvider } from 'antd';
import enUS from 'antd/locale/en_US';
import zhCN from 'antd/locale/zh_CN';
import { useTranslation } from 'react-i18next';
import { Outlet } from 'react-router-dom';

import { useOidcCallback } from '../hooks/useOidcCallback';
import { Footer } from '../../shell/brand/Footer';
import { Header } from '../../shell/header/Header';
import { LandingPageHeader } from '../../shell/header/LandingPageHeader';
import { useLocationSync } from './SideBarLayout';
import './layouts.css';

export function MainLayout({ asLandingPage = false }: { asLandingPage?: boolean }) {
  const { i18n } = useTranslation();
  const { pathname } = useLocationSync();
  useOidcCallback();
  return (
    <ConfigProvider locale={i18n.language === 'zh' ? zhCN : enUS}>
      <div className="layout-background" />
      <div className="main-layout-column">
        {asLandingPage ? <LandingPageHeader pathname={pathname} /> : <Header />}
        <div className="main-layout-scroll">
          <Outlet />
          <Footer />
        </div>
      </div>
    </ConfigProvider>
  );
}

/** The search landing page's frame, with its own header. */
export function LandingLayout() {
  return <MainLayout asLandingPage />;
}

export default MainLayout;
