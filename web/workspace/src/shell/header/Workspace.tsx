// A link to the workspace.
import { AppstoreOutlined, ArrowRightOutlined } from '@ant-design/icons';
import { useTranslation } from 'react-i18next';

export function Workspace() {
  const { t } = useTranslation();
  return (
    <a href="/app/search" className="workspace-link">
      <AppstoreOutlined /> <span>{t('navigate.webApp')}</span> <ArrowRightOutlined />
    </a>
  );
}

export default Workspace;
