// The page-specific area below the history slots: the feeds entry, the library's collections tree
// with "Trash", or the projects list.
import { DeleteOutlined } from '@ant-design/icons';
import { Menu } from 'antd';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router-dom';

import { RootFolders } from '../../features/collection/views/RootFolders';
import { FeedSession } from '../../features/feeds/views/FeedSession';
import { ProjectSession } from '../../features/projects/views/ProjectSession';
import { userSelectors } from '../../features/user/userSlice';
import { useAppSelector } from '../../store/hooks';
import { contentAreaKind } from './historySlots';
import { useCleanPath } from './useCleanPath';

export function ContentArea({ collapsed }: { collapsed: boolean }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const registered = useAppSelector(userSelectors.isRegisteredLogin);
  const { cleanPath } = useCleanPath();
  if (collapsed) return null;
  const kind = contentAreaKind(cleanPath);
  return (
    <div className="sidebar-content-area">
      {kind === 'feeds' && <FeedSession />}
      {kind === 'library' && (
        <>
          <RootFolders />
          {registered && (
            <Menu
              mode="inline"
              selectable={false}
              style={{ background: 'transparent', borderInlineEnd: 0 }}
              onClick={() => navigate('/app/library/trash')}
              items={[{ key: 'trash', icon: <DeleteOutlined style={{ width: 20, height: 20 }} />, label: t('collection.trash') }]}
            />
          )}
        </>
      )}
      {kind === 'projects' && <ProjectSession />}
    </div>
  );
}
