// The navigation menu of the sidebar.
import { Menu, type MenuProps } from 'antd';
import { useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate, useParams } from 'react-router-dom';

import { setSearchSessionId } from '../../entities/session';
import { useAppDispatch } from '../../store/hooks';
import { AGENT_TAB_KEYS, MORE_KEY, buildMenuEntries, sanitizeMenuItem, selectedMenuKey, type SanitizedMenuEntry } from './menu';
import { openAgentTab } from './openAgentTab';
import { useCleanPath } from './useCleanPath';

export function MenuSection({ collapsed, onMenuNavigate }: { collapsed: boolean; onMenuNavigate?: () => void }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const dispatch = useAppDispatch();
  const { uuid } = useParams();
  const { cleanPath } = useCleanPath(uuid);
  const items = useMemo(
    () =>
      buildMenuEntries(t)
        .map(sanitizeMenuItem)
        .filter((entry): entry is SanitizedMenuEntry => entry !== null),
    // The labels follow the language: `t` is a new function after each change of language.
    [t],
  );

  const onClick: MenuProps['onClick'] = ({ key }) => {
    if (key === MORE_KEY) return;
    if (AGENT_TAB_KEYS.includes(key)) void openAgentTab(key);
    else {
      dispatch(setSearchSessionId(null));
      navigate(key);
    }
    onMenuNavigate?.();
  };

  const iconStyle = collapsed ? { margin: 0, fontSize: '20px' } : undefined;
  return (
    <Menu
      mode="inline"
      inlineCollapsed={collapsed}
      selectedKeys={[selectedMenuKey(cleanPath)]}
      onClick={onClick}
      items={items.map((item) => ({ ...item, icon: item.icon ? <span style={iconStyle}>{item.icon}</span> : undefined })) as MenuProps['items']}
      style={{ background: 'transparent', borderInlineEnd: 0 }}
    />
  );
}
