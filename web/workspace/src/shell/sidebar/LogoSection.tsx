// The sidebar's head: the brand linking to the site's home page, and the collapse button.
import { MenuFoldOutlined, MenuUnfoldOutlined } from '@ant-design/icons';
import { useTranslation } from 'react-i18next';

import { getCurrentBrandConfig } from '@tessarka/common/brand';
import { Logo } from '../brand/Logo';

export function LogoSection({ collapsed, onCollapse }: { collapsed: boolean; onCollapse: (value: boolean) => void }) {
  const { i18n, t } = useTranslation();
  const lang = i18n.language === 'zh' ? 'zh' : 'en';
  return (
    <div className={`sidebar-logo${collapsed ? ' collapsed' : ''}`}>
      {!collapsed && (
        <a href={`/${lang}/home`} className="sidebar-logo__link">
          <Logo />
          <span style={{ fontSize: 20 }}>{getCurrentBrandConfig().displayName}</span>
        </a>
      )}
      <button
        type="button"
        className="sidebar-logo__collapse"
        aria-label={t(collapsed ? 'common.expandSidebar' : 'common.collapseSidebar')}
        aria-pressed={collapsed}
        onClick={() => onCollapse(!collapsed)}
      >
        {collapsed ? <MenuUnfoldOutlined /> : <MenuFoldOutlined />}
      </button>
    </div>
  );
}
