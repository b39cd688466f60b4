// The account layout: a full-page background, the header, the routed page and the footer.
import { Outlet } from 'react-router-dom';

import { Footer, Header } from '@tessarka/common/header';

import './account.css';

export function AccountLayout() {
  return (
    <div className="account-layout">
      <svg className="account-layout__background" viewBox="0 0 1440 810" preserveAspectRatio="xMidYMid slice" aria-hidden>
        <defs>
          <linearGradient id="account-bg" x1="0" y1="0" x2="0" y2="1">
            <stop offset="0" stopColor="#fff" />
            <stop offset="1" stopColor="#f7f7ff" />
          </linearGradient>
          <filter id="account-blur">
            <feGaussianBlur stdDeviation="80" />
          </filter>
        </defs>
        <rect width="1440" height="810" fill="url(#account-bg)" />
        <circle cx="260" cy="180" r="260" fill="#c5e3ff" opacity="0.5" filter="url(#account-blur)" />
        <circle cx="1180" cy="620" r="300" fill="#c5e3ff" opacity="0.5" filter="url(#account-blur)" />
      </svg>
      <div className="account-layout__column">
        <Header />
        <main className="account-layout__main">
          <Outlet />
        </main>
        <Footer />
      </div>
    </div>
  );
}

export default AccountLayout;
