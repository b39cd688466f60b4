// Every named path of the workspace and the route table with the screen of each.
import '../features/webOnly.css';
import type { ReactNode } from 'react';
import { Navigate, Route, Routes, useParams } from 'react-router-dom';

import { RouteErrorBoundary } from '../components/RouteErrorBoundary';
import { getCurrentBrandConfig } from '../config/brand';
import { getEnvMode } from '../config/env';
import { Feeds } from '../features/feeds/views/Feeds';
import { FeedsManagement } from '../features/feeds/views/FeedsManagement';
import { IdeaDiscovery } from '../features/ideaDiscovery/views/IdeaDiscovery';
import { InspirationDetailPage } from '../features/inspiration/views/InspirationDetailPage';
import { InspirationPage } from '../features/inspiration/views/InspirationPage';
import { H5FileMetadata } from '../features/library/views/H5FileMetadata';
import { MyLibrary as OriginalLibraryPage } from '../features/library/views/MyLibrary';
import { Trash } from '../features/trash/views/Trash';
import { AppChat } from '../features/libraryChat/views/AppChat';
import { PartnerSearchLandingPage } from '../features/partnerSearch/views/PartnerSearchLandingPage';
import { PartnerSearchResultPage } from '../features/partnerSearch/views/PartnerSearchResultPage';
import { ProjectDetailPage } from '../features/projects/views/ProjectDetail';
import { ProjectsPage } from '../features/projects/views/ProjectsList';
import { FileViewer } from '../features/reader/views/FileViewer';
import { FileViewerParser } from '../features/reader/views/FileViewer';
import { ScholarAnswer } from '../features/scholarChat/views/ScholarAnswer';
import { ScholarQA } from '../features/scholarChat/views/ScholarQA';
import { NewScholarSearch } from '../features/search/views/NewScholarSearch';
import { ScholarSearchPageNew } from '../features/search/views/ScholarSearchPageNew';
import { SearchSessionPage } from '../features/searchSession/views/SearchSessionPage';
import { SharedSearchPage } from '../features/shared/views/SharedSearchPage';
import { Survey } from '../features/survey/views/Survey';
import { TavrixDetailPage } from '../features/tavrix/views/TavrixDetailPage';
import { TavrixPage } from '../features/tavrix/views/TavrixPage';
import { InstitutionPage } from '../shell/brand/InstitutionPage';
import { NotFoundPage } from '../shell/brand/NotFound';
import { FileViewerLayout } from '../shell/layouts/FileViewerLayout';
import { MainLayout } from '../shell/layouts/MainLayout';
import { SideBarLayout } from '../shell/layouts/SideBarLayout';

export const AppRoute = {
  Root: '/',
  Home: '/home',
  App: '/app',
  Search: '/app/search',
  ScholarSearch: '/scholar-search',
  Library: '/app/library',
  FileList: '/app/library/:libraryId',
  FileMetadata: '/app/library/metadata/:fileId',
  FileView: '/app/library/files/:fileId',
  ChunkFile: '/app/library/chunks/:chunkId',
  FileViewParser: '/app/library/parser',
  LibraryToSurvey: '/app/library/survey',
  Trash: '/app/library/trash',
  AppChat: '/app/chat',
  AppSurvey: '/app/survey',
  Survey: '/survey',
  ScholarQA: '/app/scholar-qa',
  ScholarQAContent: '/app/scholar-qa',
  AppShared: '/app/shared',
  Shared: '/search/shared',
  Feeds: '/app/ai-feeds',
  FeedsManagement: '/app/ai-feeds/management',
  FeedsLanding: '/feeds-landing',
  Projects: '/app/projects',
  ProjectDetail: '/app/project/:projectId',
  IdeaDiscovery: '/app/agents/idea-discovery',
  PartnerSearch: '/app/partner-search',
  Tavrix: '/app/tavrix',
  TavrixDetail: '/app/tavrix/:id',
  Inspiration: '/app/agent',
  InspirationDetail: '/app/agent/:id',
  InspirationDetailShare: '/app/agent-share/:id',
  DeprecatedInspiration: '/app/inspiration',
  DeprecatedInspirationDetail: '/app/inspiration/:id',
  Kestrin: '/agents/kestrin',
  LiteratureMatrix: '/agents/literature-matrix',
  Institution: '/institution',
  Logout: '/logout',
  User: '/user',
  Chat: '/chat',
  PdfParser: '/pdf',
  Knowledge: '/knowledge',
  Debug: '/debug',
  Settings: '/settings',
  ContactUs: '/contact-us',
  TermsOfService: '/terms-of-service',
  PrivacyPolicy: '/privacy-policy',
  EnFaq: '/en/faq',
  ZhFaq: '/zh/faq',
  NotFound: '*',
  /** The outside feedback form the user menu opens (empty until the build names one). */
  Feedback: '',
} as const;

export const ALL_ENVIRONMENTS = ['development', 'test', 'pre', 'production'];

export interface RouteEntry {
  path?: string;
  element: ReactNode;
  environment: string[];
  children?: RouteEntry[];
  index?: boolean;
}

/** No route requires sign-in: screens that need a registered user ask for it themselves. */
export function PrivateRoute({ children }: { children: ReactNode }) {
  return <>{children}</>;
}

export function RedirectToAgentDetail() {
  const { id = '' } = useParams();
  return <Navigate to={`/app/agent/${id}`} replace />;
}

const entry = (path: string, element: ReactNode, children?: RouteEntry[]): RouteEntry => ({
  path,
  element,
  environment: ALL_ENVIRONMENTS,
  ...(children ? { children } : {}),
});
const indexEntry = (element: ReactNode): RouteEntry => ({ index: true, element, environment: ALL_ENVIRONMENTS });

export const librayRoutes: RouteEntry[] = [
  entry('/app/library', <OriginalLibraryPage />),
  entry('/app/library/:libraryId', <OriginalLibraryPage />),
  entry('/app/library/metadata/:fileId', <H5FileMetadata />),
  entry('/app/library/survey/:uuid', <Survey />),
  entry('/app/library/trash', <Trash />),
];

export const appRoutes: RouteEntry[] = [
  entry(
    '/app',
    <PrivateRoute>
      <SideBarLayout />
    </PrivateRoute>,
    [
      entry('/app/search', <NewScholarSearch />),
      entry('/app/search/:uuid', <SearchSessionPage />),
      entry('/app/search/:uuid/:slug', <SearchSessionPage />),
      entry('/app/chat', <AppChat />),
      entry('/app/chat/:uuid', <AppChat />),
      ...librayRoutes,
      entry('/app/survey/:perfectCount/:uuid', <Survey />),
      entry('/app/survey/:uuid', <Survey />),
      entry('/app/ai-feeds', <Feeds />),
      entry('/app/ai-feeds/management', <FeedsManagement />),
      entry('/app/scholar-qa', <ScholarQA />),
      entry('/app/scholar-qa/:uuid', <ScholarAnswer />),
      entry('/app/agents/idea-discovery', <IdeaDiscovery />),
      entry('/app/agents/idea-discovery/:workflowId', <IdeaDiscovery />),
      entry('/app/tavrix', <TavrixPage />),
      entry('/app/tavrix/:id', <TavrixDetailPage />),
      entry('/app/agent', <InspirationPage />),
      entry('/app/agent/:id', <InspirationDetailPage />),
      entry('/app/agent-share/:id', <InspirationDetailPage />),
      entry('/app/inspiration', <Navigate to="/app/agent" replace />),
      entry('/app/inspiration/:id', <RedirectToAgentDetail />),
      entry('/app/partner-search', <PartnerSearchLandingPage />),
      entry('/app/partner-search/:uuid', <PartnerSearchResultPage />),
      entry('/app/projects', <ProjectsPage />),
      entry('/app/project/:projectId', <ProjectDetailPage />),
    ],
  ),
  entry('/app/library/parser', <FileViewerParser />),
  ...['/app/library/files/:fileId', '/app/library/chunks/:chunkId'].map((path) =>
    entry(
      path,
      <PrivateRoute>
        <FileViewerLayout />
      </PrivateRoute>,
      [indexEntry(<FileViewer />)],
    ),
  ),
  entry(
    '/scholar-search',
    <PrivateRoute>
      <MainLayout asLandingPage />
    </PrivateRoute>,
    [indexEntry(<ScholarSearchPageNew />)],
  ),
  entry('/app/shared/:uuid/:slug?', <MainLayout />, [indexEntry(<SharedSearchPage />)]),
  entry('/institution', <InstitutionPage />),
];

export const notFoundRoute: RouteEntry = entry('*', <NotFoundPage />);

/**
 * Keeps the search routes the brand enables. A list holding "/app/search" keeps the whole table;
 * otherwise search entries outside the list are dropped.
 */
export function filterSearchRoutesByAllowlist(entries: RouteEntry[], allowlist: string[]): RouteEntry[] {
  if (allowlist.includes('/app/search')) return entries;
  const isSearch = (path?: string) => !!path && path.startsWith('/app/search');
  return entries
    .filter((e) => !isSearch(e.path) || allowlist.includes(e.path!))
    .map((e) => (e.children ? { ...e, children: filterSearchRoutesByAllowlist(e.children, allowlist) } : e));
}

export const routes: RouteEntry[] = filterSearchRoutesByAllowlist(
  [...appRoutes, notFoundRoute],
  getCurrentBrandConfig().enabledSearchRoutes,
);

export function renderRoutes(entries: RouteEntry[], mode: string = getEnvMode(), parentKey?: string): ReactNode[] {
  return entries
    .filter((e) => e.environment.includes(mode))
    .map((e, position) => {
      const own = e.path ?? String(position);
      const key = parentKey === undefined ? own : `${parentKey}-${own}`;
      // Every screen renders inside its own error boundary, so a crash keeps the layout around it.
      const element = <RouteErrorBoundary>{e.element}</RouteErrorBoundary>;
      if (e.index) return <Route key={key} index element={element} />;
      return (
        <Route key={key} path={e.path} element={element}>
          {e.children ? renderRoutes(e.children, mode, key) : null}
        </Route>
      );
    });
}

export function AppRoutes({ routes: entries = routes }: { routes?: RouteEntry[] }) {
  return <Routes>{renderRoutes(entries)}</Routes>;
}
