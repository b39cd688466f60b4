// Every named path of the workspace and the route table with the screen of each.
import '../features/webOnly.css';
import { Spin } from 'antd';
import { lazy, Suspense, type ComponentType, type ReactNode } from 'react';
import { matchRoutes, Navigate, Route, Routes, useParams, type RouteObject } from 'react-router-dom';

import { RouteErrorBoundary } from '../components/RouteErrorBoundary';
import { getCurrentBrandConfig } from '@tessarka/common/brand';
import { getEnvMode } from '@tessarka/common/env';
import { FileViewerLayout } from './layouts/FileViewerLayout';
import { SideBarLayout } from './layouts/SideBarLayout';

// Each screen is its own module, loaded when its route is first shown: the start-up loads only
// the layouts and the screen of the first route. A screen whose module has arrived renders at
// once, without passing through its loading boundary (which would hold the screen back).
type LazyScreen = ComponentType & { preload: () => Promise<unknown> };

function screen<K extends string, M extends Record<K, ComponentType>>(load: () => Promise<M>, name: K): LazyScreen {
  let pending: Promise<{ default: ComponentType }> | undefined;
  let Loaded: ComponentType | undefined;
  const loadOnce = () =>
    (pending ??= load().then((module) => {
      Loaded = module[name];
      return { default: Loaded };
    }));
  const Lazy = lazy(loadOnce);
  function Screen() {
    return Loaded ? <Loaded /> : <Lazy />;
  }
  return Object.assign(Screen, { preload: loadOnce });
}

const NewScholarSearch = screen(() => import('../features/search/views/NewScholarSearch'), 'NewScholarSearch');
const SearchSessionPage = screen(() => import('../features/searchSession/views/SearchSessionPage'), 'SearchSessionPage');
const AppChat = screen(() => import('../features/libraryChat/views/AppChat'), 'AppChat');
const OriginalLibraryPage = screen(() => import('../features/library/views/MyLibrary'), 'MyLibrary');
const NarrowFileMetadata = screen(() => import('../features/library/views/NarrowFileMetadata'), 'NarrowFileMetadata');
const Survey = screen(() => import('../features/survey/views/Survey'), 'Survey');
const Trash = screen(() => import('../features/trash/views/Trash'), 'Trash');
const Feeds = screen(() => import('../features/feeds/views/Feeds'), 'Feeds');
const FeedsManagement = screen(() => import('../features/feeds/views/FeedsManagement'), 'FeedsManagement');
const ScholarQA = screen(() => import('../features/scholarChat/views/ScholarQA'), 'ScholarQA');
const ScholarAnswer = screen(() => import('../features/scholarChat/views/ScholarAnswer'), 'ScholarAnswer');
const IdeaDiscovery = screen(() => import('../features/ideaDiscovery/views/IdeaDiscovery'), 'IdeaDiscovery');
const TavrixPage = screen(() => import('../features/tavrix/views/TavrixPage'), 'TavrixPage');
const TavrixDetailPage = screen(() => import('../features/tavrix/views/TavrixDetailPage'), 'TavrixDetailPage');
const InspirationPage = screen(() => import('../features/inspiration/views/InspirationPage'), 'InspirationPage');
const InspirationDetailPage = screen(() => import('../features/inspiration/views/InspirationDetailPage'), 'InspirationDetailPage');
const PartnerSearchLandingPage = screen(
  () => import('../features/partnerSearch/views/PartnerSearchLandingPage'),
  'PartnerSearchLandingPage',
);
const PartnerSearchResultPage = screen(
  () => import('../features/partnerSearch/views/PartnerSearchResultPage'),
  'PartnerSearchResultPage',
);
const ProjectsPage = screen(() => import('../features/projects/views/ProjectsList'), 'ProjectsPage');
const ProjectDetailPage = screen(() => import('../features/projects/views/ProjectDetail'), 'ProjectDetailPage');
const FileViewer = screen(() => import('../features/reader/views/FileViewer'), 'FileViewer');
const FileViewerParser = screen(() => import('../features/reader/views/FileViewer'), 'FileViewerParser');
const ScholarSearchPageNew = screen(() => import('../features/search/views/ScholarSearchPageNew'), 'ScholarSearchPageNew');
const SharedSearchPage = screen(() => import('../features/shared/views/SharedSearchPage'), 'SharedSearchPage');
const InstitutionPage = screen(() => import('../shell/brand/InstitutionPage'), 'InstitutionPage');
const NotFoundPage = screen(() => import('../components/NotFound'), 'NotFoundPage');
// The frame of the search landing page and of the shared search page (header, footer, and the
// landing page's own header) belongs to those routes only.
const MainLayout = screen(() => import('./layouts/MainLayout'), 'MainLayout');
const LandingLayout = screen(() => import('./layouts/MainLayout'), 'LandingLayout');

/** What a route shows while its screen's module loads: a spinner in the screen's place. */
export function RouteFallback() {
  return (
    <div className="tsr-route-fallback" style={{ display: 'flex', justifyContent: 'center', alignItems: 'center', minHeight: 240, flex: 1 }}>
      <Spin size="large" />
    </div>
  );
}

/** A screen inside its own loading boundary, so the layout around it stays while it loads. */
const screenOfElement = new Map<ReactNode, LazyScreen>();

function loaded(Screen: LazyScreen): ReactNode {
  const element = (
    <Suspense fallback={<RouteFallback />}>
      <Screen />
    </Suspense>
  );
  screenOfElement.set(element, Screen);
  return element;
}

/** The same inside the sign-in guard. */
function guarded(Screen: LazyScreen): ReactNode {
  const element = <PrivateRoute>{loaded(Screen)}</PrivateRoute>;
  screenOfElement.set(element, Screen);
  return element;
}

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
  entry('/app/library', loaded(OriginalLibraryPage)),
  entry('/app/library/:libraryId', loaded(OriginalLibraryPage)),
  entry('/app/library/metadata/:fileId', loaded(NarrowFileMetadata)),
  // The review path without a review is no collection named "survey": it leads to the library.
  entry('/app/library/survey', <Navigate to="/app/library" replace />),
  entry('/app/library/survey/:uuid', loaded(Survey)),
  entry('/app/library/trash', loaded(Trash)),
];

export const appRoutes: RouteEntry[] = [
  entry(
    '/app',
    <PrivateRoute>
      <SideBarLayout />
    </PrivateRoute>,
    [
      entry('/app/search', loaded(NewScholarSearch)),
      entry('/app/search/:uuid', loaded(SearchSessionPage)),
      entry('/app/search/:uuid/:slug', loaded(SearchSessionPage)),
      entry('/app/chat', loaded(AppChat)),
      entry('/app/chat/:uuid', loaded(AppChat)),
      ...librayRoutes,
      entry('/app/survey/:perfectCount/:uuid', loaded(Survey)),
      entry('/app/survey/:uuid', loaded(Survey)),
      entry('/app/ai-feeds', loaded(Feeds)),
      entry('/app/ai-feeds/management', loaded(FeedsManagement)),
      entry('/app/scholar-qa', loaded(ScholarQA)),
      entry('/app/scholar-qa/:uuid', loaded(ScholarAnswer)),
      entry('/app/agents/idea-discovery', loaded(IdeaDiscovery)),
      entry('/app/agents/idea-discovery/:workflowId', loaded(IdeaDiscovery)),
      entry('/app/tavrix', loaded(TavrixPage)),
      entry('/app/tavrix/:id', loaded(TavrixDetailPage)),
      entry('/app/agent', loaded(InspirationPage)),
      entry('/app/agent/:id', loaded(InspirationDetailPage)),
      entry('/app/agent-share/:id', loaded(InspirationDetailPage)),
      entry('/app/inspiration', <Navigate to="/app/agent" replace />),
      entry('/app/inspiration/:id', <RedirectToAgentDetail />),
      entry('/app/partner-search', loaded(PartnerSearchLandingPage)),
      entry('/app/partner-search/:uuid', loaded(PartnerSearchResultPage)),
      entry('/app/projects', loaded(ProjectsPage)),
      entry('/app/project/:projectId', loaded(ProjectDetailPage)),
    ],
  ),
  entry('/app/library/parser', loaded(FileViewerParser)),
  ...['/app/library/files/:fileId', '/app/library/chunks/:chunkId'].map((path) =>
    entry(
      path,
      <PrivateRoute>
        <FileViewerLayout />
      </PrivateRoute>,
      [indexEntry(loaded(FileViewer))],
    ),
  ),
  entry('/scholar-search', guarded(LandingLayout), [indexEntry(loaded(ScholarSearchPageNew))]),
  entry('/app/shared/:uuid/:slug?', loaded(MainLayout), [indexEntry(loaded(SharedSearchPage))]),
  entry('/institution', loaded(InstitutionPage)),
];

export const notFoundRoute: RouteEntry = entry('*', loaded(NotFoundPage));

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

function asRouteObjects(entries: RouteEntry[]): RouteObject[] {
  return entries.map((e) =>
    e.index
      ? { index: true, element: e.element }
      : { path: e.path, element: e.element, ...(e.children ? { children: asRouteObjects(e.children) } : {}) },
  );
}

/**
 * Loads the screens of the route at `pathname`; answers when they have arrived (or failed: the
 * route's loading boundary then tries again when it renders).
 */
export function preloadRouteScreens(pathname: string, entries: RouteEntry[] = routes): Promise<void> {
  const loads = (matchRoutes(asRouteObjects(entries), pathname) ?? []).map((match) =>
    screenOfElement.get(match.route.element)?.preload(),
  );
  return Promise.allSettled(loads).then(() => undefined);
}
