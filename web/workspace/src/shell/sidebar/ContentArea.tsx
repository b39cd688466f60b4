// The page-specific area below the history slots: the feeds entry, the library's collections tree
// with "Trash", or the projects list.
import { DeleteOutlined } from '@ant-design/icons';
import { Menu } from 'antd';
import { lazy, Suspense } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router-dom';

import { userSelectors } from '../../entities/user';
import { useAppSelector } from '../../store/hooks';
import { contentAreaKind } from './historySlots';
import { useCleanPath } from './useCleanPath';

// Each area belongs to routes other than the first screen's: its code (the collections tree with
// its dialogs, the feeds and projects lists) loads when a route shows it, or with the library
// screen's code (preloadContentAreas).
const loadRootFolders = () => import('../../features/library/views/RootFolders');
const RootFolders = lazy(() => loadRootFolders().then((m) => ({ default: m.RootFolders })));
const FeedSession = lazy(() => import('../../features/feeds/views/FeedSession').then((m) => ({ default: m.FeedSession })));
const ProjectSession = lazy(() =>
  import('../../features/projects/views/ProjectSession').then((m) => ({ default: m.ProjectSession })),
);

/** Loads the library's collections tree ahead of a move to the library. */
export function preloadLibraryContentArea(): Promise<unknown> {
  return loadRootFolders();
}

export function ContentArea({ collapsed }: { collapsed: boolean }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const registered = useAppSelector(userSelectors.isRegisteredLogin);
  const { cleanPath } = useCleanPath();
  if (collapsed) return null;
  const kind = contentAreaKind(cleanPath);
  return (
    <div className="sidebar-content-area">
      {kind === 'feeds' && (
        <Suspense fallback={null}>
          <FeedSession />
        </Suspense>
      )}
      {kind === 'library' && (
        <>
          <Suspense fallback={null}>
            <RootFolders />
          </Suspense>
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
      {kind === 'projects' && (
        <Suspense fallback={null}>
          <ProjectSession />
        </Suspense>
      )}
    </div>
  );
}
