// The sidebar of a wide window: brand and collapse, menu, history slot, page area, foot.
import { Layout } from 'antd';
import { lazy, Suspense, type ComponentType } from 'react';
import { useTranslation } from 'react-i18next';
import { useParams } from 'react-router-dom';

import { loadInspirationSession, loadLibraryChatSession, loadLibrarySurveySession } from '../../app/shellScreens';
import { SearchSession } from './SearchSession';
import { Bottom } from './Bottom';
import { CollapsibleSection } from './CollapsibleSection';
import { ContentArea } from './ContentArea';
import { shownHistorySlots, type HistorySlot } from './historySlots';
import { LogoSection } from './LogoSection';
import { MenuSection } from './MenuSection';
import { useCleanPath } from './useCleanPath';
import { useHeartbeat } from './useHeartbeat';
import { useSidebarCollapse } from './useSidebarCollapse';
import './sidebar.css';

// The other pages' history lists load with the first of those pages shown.
const LibraryChatSession = lazy(() => loadLibraryChatSession().then((m) => ({ default: m.LibraryChatSession })));
const LibrarySurveySession = lazy(() => loadLibrarySurveySession().then((m) => ({ default: m.LibrarySurveySession })));
const InspirationSession = lazy(() => loadInspirationSession().then((m) => ({ default: m.InspirationSession })));

const SLOT_LISTS: Record<HistorySlot, ComponentType> = {
  search: SearchSession,
  survey: SearchSession,
  libraryChat: LibraryChatSession,
  librarySurvey: LibrarySurveySession,
  inspiration: InspirationSession,
};

export const SIDER_WIDTH = 288;
export const SIDER_COLLAPSED_WIDTH = 80;

export function WebSideBar({ className }: { className?: string }) {
  const { t } = useTranslation();
  const { collapsed, setCollapsed } = useSidebarCollapse();
  const { uuid } = useParams();
  const { cleanPath } = useCleanPath(uuid);
  useHeartbeat();
  const slots = shownHistorySlots(cleanPath);
  return (
    <Layout.Sider
      theme="light"
      width={SIDER_WIDTH}
      collapsedWidth={SIDER_COLLAPSED_WIDTH}
      collapsed={collapsed}
      trigger={null}
      className="web-sidebar"
      data-collapsed={collapsed}
      style={{ background: 'transparent', marginRight: 12, borderRadius: 12 }}
    >
      <div className={`web-sidebar__content${className ? ` ${className}` : ''}`}>
        <LogoSection collapsed={collapsed} onCollapse={(value) => setCollapsed(value, false)} />
        <MenuSection collapsed={collapsed} />
        {slots.map((slot) => {
          const List = SLOT_LISTS[slot];
          return (
            <CollapsibleSection key={slot} show collapsed={collapsed} label={t('search.searchHistory')}>
              <div data-history-slot={slot}>
                <Suspense fallback={null}>
                  <List />
                </Suspense>
              </div>
            </CollapsibleSection>
          );
        })}
        <ContentArea collapsed={collapsed} />
        <Bottom collapsed={collapsed} />
      </div>
    </Layout.Sider>
  );
}

export default WebSideBar;
