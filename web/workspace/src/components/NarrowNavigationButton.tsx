// The way to the navigation from a page of a narrow window that has no header (the library's pages):
// an icon button that opens the layout's drawer.
import { MenuOutlined } from '@ant-design/icons';
import { Button } from 'antd';
import { useTranslation } from 'react-i18next';

import { OPEN_NARROW_RECENT_EVENT } from './openRecentDrawer';

export function NarrowNavigationButton() {
  const { t } = useTranslation();
  return (
    <Button
      type="text"
      aria-label={t('collection.openNavigation')}
      icon={<MenuOutlined />}
      onClick={() => window.dispatchEvent(new CustomEvent(OPEN_NARROW_RECENT_EVENT))}
    />
  );
}
