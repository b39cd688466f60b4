// What the page chrome shows of the screens: the sidebar's session lists, the pieces of the
// sidebar's lower area (each loaded when a route shows it) and the desktop update flow. The shell
// reaches the features only through this module and narrowSearchTools.
export { runDesktopUpdateFlow } from '../features/update';
export { InspirationSession } from '../features/inspiration/views/InspirationSession';
export { LibraryChatSession } from '../features/libraryChat/views/LibraryChatSession';
export { LibrarySurveySession } from '../features/survey/views/LibrarySurveySession';

export const loadRootFolders = () => import('../features/library/views/RootFolders');
export const loadFeedSession = () => import('../features/feeds/views/FeedSession');
export const loadProjectSession = () => import('../features/projects/views/ProjectSession');
